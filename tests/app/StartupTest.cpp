/*
 * Starts the window on empty or prepared settings and data folders, checks what it shows, and
 * closes it to check what it writes back. Settings are the channel between runs: a test stores
 * values first, since the window reads them as it starts, and looks at the stored values after
 * closeForm, since closing writes them. Several settings share one integer, so some checks compare
 * whole packed values and others pick out single bits. Each test has its own FormFixture.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/backtest/BacktestPage.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/shell/AppSettings.h"
#include "app/shell/PageControl.h"
#include "app/store/IndicesPage.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <fstream>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// Writes a file of the given number of zero bytes; the tests here depend on its name and length,
// not on its contents. The temporary stream closes at the end of the statement, so the file is
// complete on return.
void writePortfolioFile(const std::filesystem::path& dir, const std::string& name, size_t size)
{
    std::ofstream(dir / (name + ".dat"), std::ios::binary) << std::string(size, '\0');
}

// Stores settings as a previous run would have left them.
void storeSettings(const WindowSettings& s)
{
    // The sync at the end makes sure the values have been written out before a window, with a
    // settings object of its own, reads them.
    QtSettingsStore store;
    writeWindowSettings(store, s, kDefaultPriceServerUrl);
    store.sync();
}

// The average labels carry their line colours in the palette's WindowText role. Reading that role
// gives the colour that a test or the window has set there.
QColor fontColour(const QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void firstRunDefaults();
    void missingDataFolder();
    void settingsWrittenAtCloseAndReadBack();
    void maximizedWindowSkipsStoredSize();
    void storedPortfolioIndex();
};

void StartupTest::firstRunDefaults()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QCOMPARE(f.windowTitle(), QStringLiteral("Trendmill"));
    QCOMPARE(f.size(), QSize(844, 518));
    QCOMPARE(f.page<AveragesPage>().spnAverage1->value(), 27);
    QCOMPARE(f.page<AveragesPage>().spnAverage2->value(), 87);
    QCOMPARE(f.page<AveragesPage>().spnCrossing->value(), 1);
    QCOMPARE(f.lstRange->currentText(), QStringLiteral("5 years"));
    QVERIFY(f.page<AveragesPage>().optSimple->isChecked());
    QVERIFY(f.page<AveragesPage>().chkRecentCrossing->isChecked());
    QVERIFY(f.chkShowGrid->isChecked());
    QCOMPARE(f.page<IndicesPage>().spnThreshold->value(), 50);
    QCOMPARE(f.priceFilter().threshold, 50);
    QCOMPARE(f.priceFilter().flags(), 0);
    QVERIFY(!f.page<IndicesPage>().chkSymbol->isChecked());
    QVERIFY(!f.store().affixOn);
    // The scope choice is of use only while chkScope is ticked, so it starts disabled, as the
    // minimum bet does without spread betting.
    QVERIFY(!f.page<IndicesPage>().lstScope->isEnabled());
    QCOMPARE(fontColour(f.lblAvg1), QColor(Qt::red));
    QCOMPARE(fontColour(f.lblAvg2), QColor(Qt::blue));
    QCOMPARE(f.page<HighLowPage>().lstHighLowRange->currentText(), QStringLiteral("2 year"));
    QCOMPARE(f.page<HighLowPage>().spnHighLow->value(), 0);
    QCOMPARE(f.page<MoversPage>().comboPeriod->currentText(), QStringLiteral("Day"));
    // The two dates fit the period shown: with Day selected, they lie one day apart.
    QCOMPARE(f.page<MoversPage>().pickerTo->date(), QDate(2024, 3, 15));
    QCOMPARE(f.page<MoversPage>().pickerFrom->date(), QDate(2024, 3, 14));
    QCOMPARE(f.page<BacktestPage>().spnTestAv1->value(), 1);
    QCOMPARE(f.page<BacktestPage>().spnTestAv2->value(), 200);
    QCOMPARE(f.page<BacktestPage>().txtMinBet->text(), QStringLiteral("1"));
    QVERIFY(!f.page<BacktestPage>().txtMinBet->isEnabled());
    QCOMPARE(f.priceServerUrl(), std::string(kDefaultPriceServerUrl));
    QCOMPARE(f.PageControl2->currentPage(), f.page<PortfolioPage>().page);
    // Without portfolio files the selector still has one line, the entry for adding a portfolio,
    // and that line is the current one.
    QCOMPARE(f.page<PortfolioPage>().lstPortfolio->count(), 1);
    QCOMPARE(f.page<PortfolioPage>().lstPortfolio->currentText(), QStringLiteral("[Add new portfolio]"));

    // The markets: one line per known market, ticked when loaded.
    QListWidget* markets = f.page<IndicesPage>().lstMarkets;
    // The list has a row for every known market, whether loaded or not, whereas the store has
    // slots for the loaded ones. The ticks therefore have to match the slot count and not the row
    // count.
    QCOMPARE(markets->count(), int(f.store().known.size()));
    int ticked = 0;
    for (int i = 0; i < markets->count(); ++i)
        if (markets->item(i)->checkState() == Qt::Checked)
            ++ticked;
    QCOMPARE(ticked, 3);
    QCOMPARE(f.store().slotCount(), 3);
    QVERIFY(!f.btnSave->isEnabled());
    QVERIFY(fx.prompts().errors.empty());
}

void StartupTest::missingDataFolder()
{
    // The fixture leaves the folder out, so the window meets a missing path as it starts. Both
    // messages are expected in this order, and the folder must exist afterwards.
    FormFixture fx({.sampleData = false, .makeDataFolder = false});
    fx.form();
    QCOMPARE(fx.prompts().errors.size(), size_t(2));
    QCOMPARE(fx.prompts().errors[0], std::string("No Trendmill data could be found."));
    QCOMPARE(fx.prompts().errors[1], std::string("The indices.lst file is missing. Please reinstall the software."));
    QVERIFY(std::filesystem::is_directory(fx.dataDir()));
}

void StartupTest::settingsWrittenAtCloseAndReadBack()
{
    FormFixture fx;
    {
        TForm1& f = fx.form();
        f.setOuterSize(QSize(900, 600));
        // The values are chosen away from the first-run defaults, such as 50 instead of 27 and 99
        // instead of 1. A setting that was lost would come back as its default and fail the second
        // half of the test.
        f.page<AveragesPage>().spnAverage1->setValue(50);
        f.page<AveragesPage>().spnAverage2->setValue(10);
        f.page<AveragesPage>().spnCrossing->setValue(99);
        f.page<AveragesPage>().optExp->setChecked(true);
        f.page<AveragesPage>().chkRecentCrossing->setChecked(false);
        f.page<AveragesPage>().chkRising->setChecked(true);
        f.lstRange->setCurrentIndex(2);
        f.chkShowGrid->setChecked(false);
        f.page<HighLowPage>().spnHighLow->setValue(99);
        f.page<HighLowPage>().lstHighLowRange->setCurrentIndex(6);
        // palette() gives a read-only reference, so a copy is changed and set back on the label.
        QPalette p = f.lblAvg1->palette();
        p.setColor(QPalette::WindowText, QColor(0, 128, 0));
        f.lblAvg1->setPalette(p);
        f.page<IndicesPage>().chkScope->setChecked(true);
        f.page<IndicesPage>().lstScope->setCurrentIndex(1);
        f.page<IndicesPage>().spnThreshold->setValue(75);
        f.page<IndicesPage>().chkSymbol->setChecked(true);
        f.page<IndicesPage>().lstSymbol->setCurrentIndex(1);
        f.page<IndicesPage>().chkUnadjusted->setChecked(true);
        f.page<BacktestPage>().chkSpreadBet->setChecked(true);
        f.page<BacktestPage>().txtMinBet->setText(QStringLiteral("2.5"));
        f.page<BacktestPage>().spnSpread->setValue(12);
        f.page<BacktestPage>().spnMargin->setValue(9999);
        f.page<BacktestPage>().lstTradeType->setCurrentIndex(2);
        f.page<BacktestPage>().optTestExp->setChecked(true);
        f.page<BacktestPage>().spnTestAv2->setValue(150);
        QVERIFY(fx.closeForm());
    }

    // The stored values in their bit layouts.
    auto s = FormFixture::settings();
    // Bit 0 is the maximized flag, here 0. The two averages follow from bits 1 and 10 with nine
    // bits each, then a seven-bit field from bit 19 and the rest from bit 26. In numbers: 100 +
    // 10240 + 51904512 + 134217728 = 186132580.
    QCOMPARE(s->value("defaults").toInt(), (50 << 1) | (10 << 10) | (99 << 19) | (2 << 26));
    // The width fills the low 16 bits and the height the bits above them: 600 * 65536 + 900 =
    // 39322500.
    QCOMPARE(s->value("xy").toInt(), 900 | (600 << 16));
    QCOMPARE(s->value("flags").toInt(), 1 | 2 | (1 << 3) | (99 << 8));
    // Three six-bit fields come first, and the threshold of 75 follows from bit 18. A value of 64
    // or more in a lower field would spill into its neighbour.
    QCOMPARE(s->value("colours").toInt(), 4 | (3 << 6) | (6 << 12) | (75 << 18));
    QCOMPARE(s->value("minbet").toString(), QStringLiteral("2.5"));
    // The price server address was left at its default, and in that case no key is written for it.
    QVERIFY(!s->contains("url"));
    // The settings object is let go before the next window opens the same settings.
    s.reset();

    TForm1& f = fx.start();
    QCOMPARE(f.outerSize(), QSize(900, 600));
    QCOMPARE(f.page<AveragesPage>().spnAverage1->value(), 50);
    QCOMPARE(f.page<AveragesPage>().spnAverage2->value(), 10);
    QCOMPARE(f.page<AveragesPage>().spnCrossing->value(), 99);
    QVERIFY(f.page<AveragesPage>().optExp->isChecked());
    QVERIFY(!f.page<AveragesPage>().chkRecentCrossing->isChecked());
    QVERIFY(f.page<AveragesPage>().chkRising->isChecked());
    QCOMPARE(f.lstRange->currentIndex(), 2);
    QVERIFY(!f.chkShowGrid->isChecked());
    QCOMPARE(f.page<HighLowPage>().spnHighLow->value(), 99);
    QCOMPARE(f.page<HighLowPage>().lstHighLowRange->currentIndex(), 6);
    QCOMPARE(fontColour(f.lblAvg1), QColor(0, 128, 0));
    // The second label was not touched and must still be blue, so the two colours are kept apart
    // in storage.
    QCOMPARE(fontColour(f.lblAvg2), QColor(Qt::blue));
    QVERIFY(f.page<IndicesPage>().chkScope->isChecked());
    // Restoring the tick must also enable the controls that depend on it, here the scope list and
    // further down the minimum bet.
    QVERIFY(f.page<IndicesPage>().lstScope->isEnabled());
    QCOMPARE(f.priceFilter().flags(), 3);
    QCOMPARE(f.priceFilter().threshold, 75);
    QVERIFY(f.store().affixOn);
    QVERIFY(!f.store().affixPrefix);
    QVERIFY(f.page<IndicesPage>().chkUnadjusted->isChecked());
    QVERIFY(f.page<BacktestPage>().chkSpreadBet->isChecked());
    QVERIFY(f.page<BacktestPage>().txtMinBet->isEnabled());
    QCOMPARE(f.page<BacktestPage>().txtMinBet->text(), QStringLiteral("2.5"));
    QCOMPARE(f.page<BacktestPage>().spnSpread->value(), 12);
    QCOMPARE(f.page<BacktestPage>().spnMargin->value(), 9999);
    QCOMPARE(f.page<BacktestPage>().lstTradeType->currentIndex(), 2);
    QVERIFY(f.page<BacktestPage>().optTestExp->isChecked());
    QCOMPARE(f.page<BacktestPage>().spnTestAv2->value(), 150);
}

void StartupTest::maximizedWindowSkipsStoredSize()
{
    FormFixture fx;
    WindowSettings s;
    s.width = 800;
    s.height = 500;
    storeSettings(s);
    // The first run is the control case: without the maximized flag the stored 800 by 500 is
    // applied.
    QCOMPARE(fx.start().outerSize(), QSize(800, 500));
    QVERIFY(!(fx.form().windowState() & Qt::WindowMaximized));
    // The window has to close before the next settings are stored. Closing writes the window's own
    // values, which would otherwise replace them.
    QVERIFY(fx.closeForm());

    s.maximized = true;
    storeSettings(s);
    TForm1& f = fx.start();
    QVERIFY(f.windowState() & Qt::WindowMaximized);
    QVERIFY(f.outerSize() != QSize(800, 500));
    QVERIFY(fx.closeForm());
    // Bit 0 must still be set after the close, so a maximized window stays maximized from run to
    // run.
    QCOMPARE(FormFixture::settings()->value("defaults").toInt() & 1, 1);
}

void StartupTest::storedPortfolioIndex()
{
    FormFixture fx;
    writePortfolioFile(fx.dataDir(), "Growth", 100);
    // 9999 and 10000 bytes stand on either side of the size limit: the first file is listed, the
    // second is left out.
    writePortfolioFile(fx.dataDir(), "Income", 9999);
    writePortfolioFile(fx.dataDir(), "Huge", 10000);

    struct Row {
        int stored;
        const char* selected;
    };
    // The selector's lines are 0 Growth, 1 Income and 2 the entry for adding a portfolio. A stored
    // 2 points at that last entry, which is no portfolio, so the window falls back to Growth.
    for (const Row& row : {Row{1, "Income"}, Row{2, "Growth"}, Row{0, "Growth"}}) {
        WindowSettings s;
        s.portfolioIndex = row.stored;
        storeSettings(s);
        TForm1& f = fx.start();
        QComboBox* selector = f.page<PortfolioPage>().lstPortfolio;
        QCOMPARE(selector->count(), 3); // Growth, Income, [Add new portfolio]; Huge is too big
        QCOMPARE(selector->currentText(), QString::fromLatin1(row.selected));
    }

    // The index is stored at close unless the table holds no portfolio rows.
    TForm1& f = fx.start();
    f.page<PortfolioPage>().lstPortfolio->setCurrentIndex(1);
    // The files hold nothing but zeros, so the rows are set directly on the table to make it count
    // as filled.
    f.page<PortfolioPage>().grdPortfolio->setRowCount(3);
    QVERIFY(fx.closeForm());
    // The portfolio index sits above the low ten bits of this value, so the shift leaves the index
    // alone.
    QCOMPARE(FormFixture::settings()->value("betoptions2").toInt() >> 10, 1);
    fx.start().page<PortfolioPage>().lstPortfolio->setCurrentIndex(1);
    QVERIFY(fx.closeForm());
    // The same line was selected, but without rows. The 1 stored by the previous close must be
    // replaced by 0 and not left standing.
    QCOMPARE(FormFixture::settings()->value("betoptions2").toInt() >> 10, 0);
}

TRENDMILL_APP_TEST(StartupTest)
#include "StartupTest.moc"
