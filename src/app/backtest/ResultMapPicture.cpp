#include "app/backtest/ResultMapPicture.h"

#include "app/shell/AppFont.h"
#include "backtest/ResultMap.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace trendmill {

namespace {

// The numbers on the axes end left of the value axis's ticks and are centred
// under the time axis's ticks, inside the frame's right margin. The last
// column the map keeps clear of the page's scroll bar.
constexpr int kValueLabelsRight = 19;
constexpr int kTimeLabelsTop = 208;
constexpr int kVisibleRight = 227;
constexpr int kAxisNamesTop = 223;

} // namespace

QImage resultMapPicture(const ResultMatrix& matrix, const OptimiserOutcome& outcome)
{
    const GreyImage grey = resultMap(matrix, outcome);
    const MapPairArea pairs = resultMapPairArea(outcome);

    QImage img(grey.width, grey.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < grey.width; ++x) {
            const int v = grey.at(x, y);
            line[x] = (v == 255 && !pairs.contains(x, y)) ? qRgba(0, 0, 0, 0) : qRgb(v, v, v);
        }
    }

    // The window's font; the axes are named after the two periods they set.
    // The numbers 9 pixels high, so that three digits fit between two ticks.
    QPainter p(&img);
    QFont font = windowFont();
    font.setPixelSize(9);
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(Qt::black);
    auto draw = [&](int left, int top, const QString& text) {
        p.drawText(QRect(left, top, fm.horizontalAdvance(text) + 1, fm.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    };
    for (const MapLabel& l : resultMapLabels()) {
        const QString text = QString::fromStdString(l.text);
        const int w = fm.horizontalAdvance(text);
        if (l.y == kTimeLabelsTop)
            draw(std::clamp(l.x + 5 - w / 2, 0, kVisibleRight - w), l.y, text);
        else
            draw(kValueLabelsRight - w, std::max(0, l.y + 5 - fm.height() / 2), text);
    }
    p.setFont(windowFont());
    const QFontMetrics names(windowFont());
    draw(2, kAxisNamesTop, QStringLiteral("\u2191 Average 1"));
    const QString across = QStringLiteral("Average 2 \u2192");
    draw(kVisibleRight - names.horizontalAdvance(across), kAxisNamesTop, across);
    return img;
}

} // namespace trendmill
