/*
 * Drives the import and export buttons of the Indices page through a real form and checks the
 * prompts, the store, the list and the files on disk. Each test builds its own FormFixture, brings
 * the page into view, queues the answers for the file dialogs and then sends the click or key.
 * Queueing comes first because the answer is needed while the click is still being handled. The
 * fixture records dialogs, questions and errors, so a test can check both what the user was asked
 * and what came of it.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/PageControl.h"
#include "app/shell/TransientNote.h"
#include "app/store/IndicesPage.h"
#include "common/Text.h"
#include "platform/posix/FileMark.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <fstream>
#include <sstream>

using namespace trendmill;
using namespace trendmill::test;

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the file is flushed and closed at the end of that statement,
// before an import opens it. Binary mode keeps the line ends as given: one test writes CR LF,
// others a bare LF.
fs::path writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Binary mode keeps the CR of each CR LF, which the export test looks for at the end of a row.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A market's key in the store is also its row in lstMarkets, so the result can index the list. An
// unknown code gives -1.
int lineOf(TForm1& f, const char* code)
{
    return f.store().keyOfMarket(padCode(code));
}

// Looked up afresh on each call, because an import rebuilds the list and an item pointer taken
// earlier must not be used after it.
QListWidgetItem* itemOf(TForm1& f, const char* code)
{
    return f.page<IndicesPage>().lstMarkets->item(lineOf(f, code));
}

// The click goes to viewport coordinates, so the row is scrolled into view first; otherwise its
// centre could lie outside the viewport and the click would miss. Call showIndices before this.
void selectLine(TForm1& f, const char* code)
{
    QListWidget* list = f.page<IndicesPage>().lstMarkets;
    QListWidgetItem* item = itemOf(f, code);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The Indices page in view, as the user sees it before clicking its buttons.
IndicesPage& showIndices(TForm1& f)
{
    f.PageControl2->setCurrentPage(f.page<IndicesPage>().page);
    return f.page<IndicesPage>();
}

// One entry in openResults answers one dialog, so all the files go in as a single list, as a
// multiple selection would return them.
void importFiles(FormFixture& fx, const std::vector<fs::path>& files)
{
    std::vector<std::string> names;
    for (const fs::path& p : files)
        names.push_back(p.string());
    fx.prompts().openResults.push_back(names);
    QTest::mouseClick(fx.form().page<IndicesPage>().btnImport, Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row.
class ImportExportTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void oneDayFileAddsADay_data();
    void oneDayFileAddsADay();
    void historyFileAddsATickedLine();
    void invalidFileIsReportedAndChangesNothing();
    void helpModeTakesTheClick();
    void exportWritesTheChosenFiles_data();
    void exportWritesTheChosenFiles();
};

void ImportExportTest::oneDayFileAddsADay_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("untickFirst");
    QTest::newRow("ticked market") << "CAL" << false;
    // BRW is unticked by the test itself, so here the import must also bring back a market that
    // was switched off.
    QTest::newRow("unticked market") << "BRW" << true;
}

void ImportExportTest::oneDayFileAddsADay()
{
    QFETCH(QString, code);
    QFETCH(bool, untickFirst);
    const std::string c = code.toStdString();
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = showIndices(f);
    // A copy, not a reference: the import changes the slot, and the old days and positions are
    // needed for comparison afterwards.
    const MarketSlot before = f.store().slots[size_t(fx.slotOf(c.c_str()))];
    if (untickFirst) {
        itemOf(f, c.c_str())->setCheckState(Qt::Unchecked);
        // Unticking marks the price file read-only, and the import has to lift that mark again.
        QVERIFY(isReadOnly(fx.dataDir() / (c + ".mkt")));
    }
    const int lines = ix.lstMarkets->count();

    // A new price for every share on the Monday after the market's last day (Friday 11 December 2026).
    std::string text = "Symbol,Date,Close,Volume\r\n";
    // Position 0 is left out. Each price encodes the share's old position, so the share at
    // position 7 gets 7.5 and a price that lands on the wrong share shows up.
    for (int pos = 1; pos < before.shareCount(); ++pos)
        text += trimRight(before.codeAt(pos)) + ",14/12/2026," + std::to_string(pos) + ".5,100\r\n";
    importFiles(fx, {writeFile(fx.root() / "in" / (c + "_20261214.csv"), text)});

    QCOMPARE(fx.prompts().fileDialogs.size(), size_t(1));
    QCOMPARE(fx.prompts().fileDialogs[0].caption, std::string("Import Prices"));
    QCOMPARE(fx.prompts().fileDialogs[0].filter, std::string("*.csv (*.csv);;*.txt (*.txt)"));
    QVERIFY(fx.prompts().fileDialogs[0].multiple);
    QVERIFY(fx.prompts().errors.empty());
    QVERIFY(fx.prompts().questions.empty());

    // The slot number is asked for again, since unticking gives up the slot and the import may use
    // another.
    const int slot = fx.slotOf(c.c_str());
    QVERIFY(slot >= 0);
    const MarketSlot& after = f.store().slots[size_t(slot)];
    // The number of days stays the same although a day was added, so an older day made room for
    // it. The former last day is now the last but one.
    QCOMPARE(after.days.size(), before.days.size());
    QCOMPARE(after.days.back(), encodeDayDate(14, 12, 2026));
    QCOMPARE(after.days[after.days.size() - 2], before.days.back());
    // The last share is found by its code in both states, so the check holds even if the import
    // moves it. Its old position gives the expected price.
    const int was = MarketStore::positionOfCode(before, before.codeAt(before.shareCount() - 1));
    const int now = MarketStore::positionOfCode(after, before.codeAt(before.shareCount() - 1));
    QVERIFY(now > 0);
    QCOMPARE(after.series[size_t(now)].back(), float(was) + 0.5f);
    QVERIFY(after.modified);

    QCOMPARE(ix.lstMarkets->count(), lines);
    // Holds for both rows: the market that was unticked comes back ticked and its file writable.
    QCOMPARE(itemOf(f, c.c_str())->checkState(), Qt::Checked);
    QVERIFY(!isReadOnly(fx.dataDir() / (c + ".mkt")));
    QVERIFY(f.btnSave->isEnabled());
    // No wait cursor may be left behind once the import is over.
    QVERIFY(!QApplication::overrideCursor());
}

void ImportExportTest::historyFileAddsATickedLine()
{
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = showIndices(f);
    selectLine(f, "CAL");
    // Close and Adj Close differ in the file below (12.50 against 12.25), so the expected series
    // shows which column was read.
    ix.chkUnadjusted->setChecked(true);
    const int lines = ix.lstMarkets->count();

    importFiles(fx, {writeFile(fx.root() / "in" / "ZED.csv", "Date,Open,High,Low,Close,Volume,Adj Close\n"
                                                             "2026-12-11,12.00,12.80,11.90,12.50,120400,12.25\n"
                                                             "2026-12-10,11.50,12.10,11.40,12.00,98000,11.76\n")});

    QVERIFY(fx.prompts().errors.empty());
    QCOMPARE(ix.lstMarkets->count(), lines + 1);
    // Rows count from 0, so the old count is the row of the newly appended line.
    QListWidgetItem* added = ix.lstMarkets->item(lines);
    QCOMPARE(added->text(), QStringLiteral("ZED"));
    QCOMPARE(added->checkState(), Qt::Checked);
    const int slot = fx.slotOf("ZED");
    QVERIFY(slot >= 0);
    const MarketSlot& zed = f.store().slots[size_t(slot)];
    // The file lists the newest day first; the store keeps the oldest first. The extra parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(zed.days, (std::vector<DayDate>{encodeDayDate(10, 12, 2026), encodeDayDate(11, 12, 2026)}));
    QVERIFY(zed.series == (std::vector<PriceSeries>{{12.0f, 12.5f}})); // the Close column
    QVERIFY(f.btnSave->isEnabled());
    QVERIFY(f.lblNote->isVisible());
    QCOMPARE(f.lblNote->text(), QStringLiteral("Imported 1 file; changed, not yet saved: ZED"));

    // The highlighted line stays highlighted through the rebuilt list.
    QCOMPARE(ix.lstMarkets->selectedItems(), QList<QListWidgetItem*>{itemOf(f, "CAL")});
    QVERIFY(ix.btnExport->isEnabled());
}

void ImportExportTest::invalidFileIsReportedAndChangesNothing()
{
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = showIndices(f);
    const int lines = ix.lstMarkets->count();

    // The header is that of a proper history file, so it is the unreadable date in the only row
    // that must cause the refusal.
    importFiles(fx, {writeFile(fx.root() / "in" / "BAD.csv", "Date,Open,High,Low,Close,Volume,Adj Close\n"
                                                             "yesterday,1,2,3,4,5,6\n")});

    QCOMPARE(fx.prompts().errors,
             std::vector<std::string>{"The file named BAD.csv is not recognized as a valid price file."});
    QCOMPARE(ix.lstMarkets->count(), lines);
    QCOMPARE(lineOf(f, "BAD"), -1);
    QVERIFY(!f.btnSave->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void ImportExportTest::helpModeTakesTheClick()
{
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = showIndices(f);
    selectLine(f, "CAL");
    // Both dialogs have an answer waiting, so a click that wrongly got through would run to its
    // end and leave an entry in fileDialogs for the last check to find.
    fx.prompts().openResults.push_back({(fx.root() / "in" / "ZED.csv").string()});
    fx.prompts().saveResults.push_back((fx.root() / "CAL.csv").string());

    // From the keyboard: a mouse press in help mode never reaches the button.
    for (QPushButton* button : {ix.btnImport, ix.btnExport}) {
        f.help().close();
        QTest::mouseClick(f.btnHint, Qt::LeftButton);
        QVERIFY(f.btnHint->isChecked());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        // One click uses up help mode, which is why btnHint is pressed again for each button.
        QVERIFY(!f.btnHint->isChecked());
        QVERIFY(!shownTopic(f).isEmpty());
    }
    QVERIFY(fx.prompts().fileDialogs.empty());
}

void ImportExportTest::exportWritesTheChosenFiles_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("columns");
    // CAL holds 80 shares and its index series, ALD 600 and its index series.
    QTest::newRow("one file") << "CAL"
                              << "out/prices.csv"
                              << "CAL.csv" << QStringList{"prices.csv"} << QList<int>{81};
    // 601 series at no more than 255 a file make 255 + 255 + 91. The Date column is not counted.
    QTest::newRow("three parts") << "ALD"
                                 << "out/ALD (1).csv"
                                 << "ALD (1).csv" << QStringList{"ALD (1).csv", "ALD (2).csv", "ALD (3).csv"}
                                 << QList<int>{255, 255, 91};
    // An empty file list stands for an export that must fail; the test then leaves the target
    // folder uncreated.
    QTest::newRow("target cannot be written") << "CAL"
                                              << "missing/prices.csv"
                                              << "CAL.csv" << QStringList{} << QList<int>{};
}

void ImportExportTest::exportWritesTheChosenFiles()
{
    QFETCH(QString, code);
    QFETCH(QString, chosen);
    QFETCH(QString, proposed);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, columns);
    const std::string c = code.toStdString();
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = showIndices(f);
    QVERIFY(!ix.btnExport->isEnabled());
    selectLine(f, c.c_str());
    QVERIFY(ix.btnExport->isEnabled());

    const fs::path target = fx.root() / chosen.toStdString();
    if (!files.isEmpty())
        fs::create_directories(target.parent_path()); // the dialog offers existing folders only
    fx.prompts().saveResults.push_back(target.string());
    QTest::mouseClick(ix.btnExport, Qt::LeftButton);

    QCOMPARE(fx.prompts().fileDialogs.size(), size_t(1));
    QCOMPARE(fx.prompts().fileDialogs[0].caption, std::string("Export prices"));
    QCOMPARE(fx.prompts().fileDialogs[0].filter, std::string("*.csv (*.csv)"));
    QCOMPARE(QString::fromStdString(fx.prompts().fileDialogs[0].suggestedName), proposed);
    QVERIFY(!QApplication::overrideCursor());
    if (files.isEmpty()) {
        QCOMPARE(fx.prompts().errors, std::vector<std::string>{"Could not export prices. Please check that the "
                                                               "target file is not already open."});
        QVERIFY(!fs::exists(target.parent_path()));
        return;
    }
    QVERIFY(fx.prompts().errors.empty());
    QVERIFY(f.lblNote->isVisible());
    QVERIFY(f.lblNote->text().startsWith(
        QStringLiteral("Exported %1 to %2").arg(code, QString::fromStdString(target.parent_path().string()))));

    const MarketSlot& market = f.store().slots[size_t(fx.slotOf(c.c_str()))];
    // The comma makes the match cover the whole date field.
    const std::string lastDay = formatDayDate(market.days.back()) + ",";
    // Counts the entries in the target folder, so a stray extra part fails the test as well as a
    // missing one.
    QCOMPARE(int(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator())),
             int(files.size()));
    for (qsizetype part = 0; part < files.size(); ++part) {
        const std::string text = readFile(target.parent_path() / files[part].toStdString());
        const std::vector<std::string> rows = split(text, '\n');
        QCOMPARE(rows.size(), market.days.size() + 2); // the header, a line per day, nothing after the last CR LF
        QVERIFY(rows.back().empty());
        const std::vector<std::string> header = split(rows[0], ',');
        QCOMPARE(int(header.size()) - 1, columns[part]);
        QCOMPARE(header[0], std::string("Date"));
        if (part == 0)
            QCOMPARE(header[1], "^" + c);
        // The text ends in CR LF, so splitting at LF leaves an empty last row and the last day is
        // the one before it. With 2 days there are 4 rows: header, 2 days, empty.
        const std::string& last = rows[rows.size() - 2];
        QVERIFY(startsWith(last, lastDay));
        QVERIFY(endsWith(last, "\r"));
    }
}

TRENDMILL_APP_TEST(ImportExportTest)
#include "ImportExportTest.moc"
