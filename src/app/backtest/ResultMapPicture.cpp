#include "app/backtest/ResultMapPicture.h"

#include "backtest/ResultMap.h"

#include <QFont>
#include <QPainter>

namespace trendmill {

namespace {

// A small serif face: 7 points on the 96 dots per inch the layout was drawn for.
QFont mapFont()
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(9);
    return f;
}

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

    QPainter p(&img);
    p.setFont(mapFont());
    p.setPen(Qt::black);
    for (const MapLabel& l : resultMapLabels())
        p.drawText(QRect(l.x, l.y, 40, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   QString::fromStdString(l.text));
    return img;
}

} // namespace trendmill
