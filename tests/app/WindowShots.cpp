// window_shots OUT_DIR [WxH ...]: pictures of the window for looking at it as a
// user does. Starts the window on a sample data folder (as the window tests
// do) and saves, for each outer size (default: the opening size, the minimum
// 726x400 and 1400x900), one PNG per page of the left page control, the
// Backtest page after an optimisation, and the graph on its own for each
// range. Run it on a real display (Xvfb) or offscreen.
#include "FormFixture.h"
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/shell/AppFont.h"
#include "app/shell/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include <cstdio>

using namespace trendmill;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

QString slug(QString s)
{
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char(' '), QLatin1Char('-'));
    return s.toLower();
}

void save(QWidget* w, const QString& path)
{
    settle();
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(windowFont());
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_shots OUT_DIR [WxH ...]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    test::FormFixture fixture;
    TForm1& form = fixture.start();
    settle();

    std::vector<std::pair<QString, QSize>> sizes;
    for (int i = 2; i < argc; ++i) {
        const QStringList wh = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('x'));
        if (wh.size() == 2)
            sizes.push_back({QString::fromLocal8Bit(argv[i]), QSize(wh[0].toInt(), wh[1].toInt())});
    }
    if (sizes.empty())
        sizes = {{QStringLiteral("open"), form.outerSize()},
                 {QStringLiteral("min"), QSize(726, 400)},
                 {QStringLiteral("large"), QSize(1400, 900)}};

    PageControl* pages = form.PageControl2;
    for (const auto& [name, size] : sizes) {
        form.setOuterSize(size);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            save(&form, QStringLiteral("%1/%2-%3-%4.png").arg(out, name).arg(i).arg(slug(pages->caption(i))));
        }
        for (int r = 0; r < form.lstRange->count(); ++r) {
            form.lstRange->setCurrentIndex(r);
            save(form.Graph, QStringLiteral("%1/%2-graph-%3.png").arg(out, name, slug(form.lstRange->itemText(r))));
        }
        form.lstRange->setCurrentIndex(5);
    }

    // The Backtest page after Optimize, at each size.
    BacktestPage& backtest = form.page<BacktestPage>();
    pages->setCurrentPage(backtest.page);
    form.setOuterSize(sizes.front().second);
    backtest.chkOptimize->setChecked(true);
    backtest.btnGetResults->click();
    QElapsedTimer timer;
    timer.start();
    while ((backtest.isBacktestRunning() || backtest.optimiserWorking()) && timer.elapsed() < 600000)
        settle();
    for (const auto& [name, size] : sizes) {
        form.setOuterSize(size);
        save(&form, QStringLiteral("%1/%2-backtest-optimised.png").arg(out, name));
    }
    return 0;
}
