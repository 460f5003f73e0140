// The Portfolios page: the table, editing, the selector, Undo, printing and export.
#include "AppTest.h"
#include "FormFixture.h"
#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/portfolio/PortfolioPrint.h"
#include "app/screening/AveragesPage.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/PageControl.h"
#include "common/Text.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/PortfolioOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace trendmill;
using namespace trendmill::test;
namespace pf = trendmill::portfolio;
namespace fs = std::filesystem;

namespace {

// Binary mode leaves line ends untouched, so sizes and contents compare byte for byte. A file that
// cannot be opened gives an empty string, because the stream iterator then equals the end iterator
// from the start.
std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window on the sample folder with portfolios Growth (two live shares of
// the first market and a row of a market that is not loaded) and Income (one
// share) written before it starts.
struct PortfolioWindow {
    // Declared first, so it is built before the members filled from it and destroyed after them; f
    // points to a form that it hands out.
    FormFixture fx;
    std::string market; // the first market's code
    std::string live1, live2, delisted;
    // Null until the constructor has started the form. page(), grid() and the helpers built on
    // them dereference it, whereas write() needs just fx.
    TForm1* f = nullptr;

    // Works in two steps. The form from form() is read for real codes of the sample market, which
    // are copied into strings; then the portfolio files are written and start() gives the form
    // that f keeps. The files have to be on disk by then, since the tests expect Growth to be open
    // without having chosen it.
    PortfolioWindow()
    {
        TForm1& first = fx.form();
        const MarketStore& s = first.store();
        const MarketSlot& slot = s.slots[0];
        market = s.marketFileCode(0);
        // Delisted shares take the positions from 1 up to slot.delisted and live ones follow. With
        // two delisted shares, for instance, the first live one is at position 3. Codes are
        // trimmed here and padded again when they go into a record.
        delisted = trimRight(slot.codeAt(1));
        live1 = trimRight(slot.codeAt(slot.delisted + 1));
        live2 = trimRight(slot.codeAt(slot.delisted + 2));
        // A record holds code, market, price paid, purchase date and number held, in this order.
        // The tests see 120.5 as 120½ and 27759 as 15-Mar-04; a date of 0 shows as "-".
        write("Growth", {{padCode(live1), padCode(market), 120.5f, 27759, 100},
                         {padCode(live2), padCode(market), 10, 0, 2000},
                         {padCode("GONE"), padCode("^NOWHERE"), 3, 0, 5}});
        write("Income", {{padCode(live2), padCode(market), 12, 0, 10}});
        f = &fx.start();
        f->PageControl2->setCurrentPage(page().page);
    }

    // Encodes the records and replaces the file directly, without telling the page. A file written
    // after the start therefore has to be put in the page's list by hand, as the printing test
    // does. The stream is a temporary, so the file is closed when the statement ends.
    void write(const std::string& name, const std::vector<pf::Record>& records, pf::ColumnLayout columns = {})
    {
        const std::vector<uint8_t> b = pf::encodePortfolioFile(columns, records);
        std::ofstream(fx.dataDir() / (name + ".dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    PortfolioPage& page() { return f->page<PortfolioPage>(); }
    QTableWidget* grid() { return page().grdPortfolio; }
    // Turns a logical column into the grid column that shows it. Moved columns are recorded in
    // this map while the table's own header order stays as it is, so a logical index can stand in
    // for a grid column just in the default layout.
    int position(int logical) { return page().portfolio().columns.position[size_t(logical)]; }
    // Grid row 0 holds the headings, so the holding at index n is in row n + 1. The cell must have
    // an item, since item() gives null otherwise.
    QString cell(int row, int logical) { return grid()->item(row, position(logical))->text(); }
    QStringList entries()
    {
        QStringList out;
        for (int i = 0; i < page().lstPortfolio->count(); ++i)
            out << page().lstPortfolio->itemText(i);
        return out;
    }
    // Setting the index from code does not emit QComboBox's activated signal, so the page's
    // handler is called explicitly to do what a user's choice would.
    void choose(int entry)
    {
        page().lstPortfolio->setCurrentIndex(entry);
        page().lstPortfolioChange(entry);
    }
    // Makes a share of the first market current, as a click in the all-shares list does.
    void selectShare(const std::string& code)
    {
        // An empty list gives -1 and a code that is not found gives the list's size; the check
        // below turns both away. QVERIFY returns from this helper alone, so the calling test runs
        // on with the failure recorded.
        const int at = listTexts(f->lstAllShares).empty() ? -1 : [&] {
            const auto items = listTexts(f->lstAllShares);
            return int(std::find(items.begin(), items.end(), code) - items.begin());
        }();
        QVERIFY(at >= 0 && at < f->lstAllShares->count());
        selectRow(f->lstAllShares, at);
        f->lstAllSharesClick(f->lstAllShares);
    }
    void typeName(const QString& text)
    {
        // The whole name is put in at once and Return commits it. On a named portfolio this
        // renames; on the last entry it names a new portfolio or switches to an existing one.
        page().lstPortfolio->setEditText(text);
        QTest::keyClick(page().lstPortfolio->lineEdit(), Qt::Key_Return);
        page().lstPortfolio->hidePopup();
    }
    // A share dragged from the all-shares list, dropped on a cell.
    void drop(int row, bool onName)
    {
        // The events go to a viewport, and their point is relative to it. The row header's
        // viewport lines up vertically with the table's, so one y serves both; the 2 pixels put it
        // just inside the row.
        QWidget* target = onName ? grid()->verticalHeader()->viewport() : grid()->viewport();
        const int y = grid()->rowViewportPosition(row) + 2;
        const QPoint at(onName ? 5 : grid()->columnViewportPosition(position(pf::ColPricePaid)) + 2, y);
        QMimeData mime;
        // The payload is a dummy: the share that arrives is the current one, so selectShare() has
        // to come before a drop.
        mime.setData(QString::fromLatin1(kShareMimeType), QByteArray("x"));
        // The enter event comes before the drop, in the order in which Qt delivers a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
};

// Prints to a PDF file instead of showing the print dialog.
struct PdfPrintDialog : PortfolioPrintDialog {
    // Must be set before the dialog is handed to the page, as choose() reads it when printing
    // starts.
    QString path;
    // True stands for a confirmed dialog, so the page goes on to print with the printer set up
    // here.
    bool choose(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
};

} // namespace

// Each test builds its own PortfolioWindow, so none depends on what another one saved, renamed or
// deleted. The class is defined in a source file, which is why its .moc file is included at the
// end.
class PortfolioTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void showsTheFileValuedAgainstTheMarkets();
    void addingRemovingAndSaving();
    void editingCommitsOrRefuses();
    void dropsAndTheReplaceQuestion();
    void sortingAndMovingRowsAndColumns();
    void newRenameAndDelete();
    void undoAlternatesBetweenGenerations();
    void printAndExport();
    void wideAndNormalWidth();
};

void PortfolioTest::showsTheFileValuedAgainstTheMarkets()
{
    PortfolioWindow w;
    QCOMPARE(w.entries(), (QStringList{"Growth", "Income", "[Add new portfolio]"}));
    // No choice has been made yet: the first entry is opened at the start.
    QCOMPARE(w.page().lstPortfolio->currentText(), QStringLiteral("Growth"));
    QTableWidget* g = w.grid();
    QCOMPARE(g->rowCount(), 5); // header, three holdings, the new-entry row
    for (int c = 0; c < pf::kColumnCount; ++c)
        QCOMPARE(g->item(0, c)->text(), QString::fromLatin1(pf::kHeaderTexts[size_t(c)]));
    QCOMPARE(g->item(1, 0)->text(), QString::fromStdString(w.market + " " + w.live1));
    QCOMPARE(w.cell(1, pf::ColPricePaid), QStringLiteral("120½"));
    QCOMPARE(w.cell(1, pf::ColDateOfPurchase), QStringLiteral("15-Mar-04"));
    // GONE belongs to a market that is not loaded, so the row stays in the table without a current
    // price.
    QCOMPARE(w.cell(3, pf::ColPriceNow), QStringLiteral("n/a"));
    QCOMPARE(g->item(4, 0)->text(), QString());

    // The same values as the core gives for the same file and settings.
    pf::Portfolio expected;
    // The core is given the form's own averaging settings, or the values it works out could differ
    // from those on the screen.
    const AveragingSettings& a = w.f->averaging();
    pf::getPortfolioFile(expected, w.f->store(), w.fx.dataDir(), "Growth", true, {a.a, a.b, a.kind, '.'});
    // Data row r is grid row r + 1. Logical column c serves directly as the grid column because
    // the file was written with the default layout.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < pf::kColumnCount; ++c)
            QCOMPARE(g->item(r + 1, c)->text(), QString::fromStdString(expected.rows[size_t(r)][size_t(c)]));
    QCOMPARE(w.page().lblTotal->text(), QString::fromStdString(pf::updatePortfolioTotal(expected)));
    // Loading does not count as a change, so there is nothing to save. Remove waits until a
    // holding is current.
    QVERIFY(!w.f->btnSave->isEnabled());
    QVERIFY(w.page().btnAdd->isEnabled());
    QVERIFY(!w.page().btnRemove->isEnabled());
    // Room for two lines of heading text and one more pixel.
    QCOMPARE(g->horizontalHeader()->height(), 2 * g->fontMetrics().height() + 1);
}

void PortfolioTest::addingRemovingAndSaving()
{
    PortfolioWindow w;
    // A refused share leaves a warning behind and the row count at 5.
    w.selectShare(w.delisted);
    QTest::mouseClick(w.page().btnAdd, Qt::LeftButton);
    QCOMPARE(w.fx.prompts().warnings,
             std::vector<std::string>{"You cannot add this share because it has been delisted."});
    QCOMPARE(w.grid()->rowCount(), 5);

    w.selectShare(w.live2);
    QTest::mouseClick(w.page().btnAdd, Qt::LeftButton);
    // The new holding goes in ahead of the empty new-entry row: it is row 4 of 6, and row 5 stays
    // free for the next entry. The current cell moves to its column 1.
    QCOMPARE(w.grid()->rowCount(), 6);
    QCOMPARE(w.grid()->item(4, 0)->text(), QString::fromStdString(w.market + " " + w.live2));
    QCOMPARE(w.cell(4, pf::ColDateOfPurchase), QStringLiteral("15-Mar-24")); // the fixture's today
    QCOMPARE(w.cell(4, pf::ColNoHeld), QStringLiteral("0"));
    QCOMPARE(w.grid()->currentRow(), 4);
    QCOMPARE(w.grid()->currentColumn(), 1);
    QVERIFY(w.page().btnRemove->isEnabled());
    QVERIFY(w.f->btnSave->isEnabled());

    // Remove the first holding, then save: the file has three rows and the
    // first generation is the backup.
    w.grid()->setCurrentCell(1, 1);
    QTest::mouseClick(w.page().btnRemove, Qt::LeftButton);
    QCOMPARE(w.grid()->rowCount(), 5);
    QCOMPARE(w.grid()->item(1, 0)->text(), QString::fromStdString(w.market + " " + w.live2));
    // Read before the save, since saving turns this content into Growth.bak. Removing a row has
    // changed the table but not yet the file.
    const std::string before = bytesOf(w.fx.dataDir() / "Growth.dat");
    QTest::mouseClick(w.f->btnSave, Qt::LeftButton);
    QVERIFY(!w.f->btnSave->isEnabled());
    QCOMPARE(bytesOf(w.fx.dataDir() / "Growth.bak"), before);
    // Three holdings, one added and one removed, at 28 bytes make 84; with the 16 bytes besides,
    // the file has 100.
    QCOMPARE(bytesOf(w.fx.dataDir() / "Growth.dat").size(), size_t(16 + 3 * 28));

    // Removing the last holdings leaves Remove disabled.
    while (w.page().portfolio().rowCount() > 0) {
        // With the headings in row 0, the number of holdings is also the grid row of the last one,
        // so the loop removes rows 3, 2 and 1 in turn.
        w.grid()->setCurrentCell(w.page().portfolio().rowCount(), 1);
        w.page().btnRemoveClick();
    }
    QVERIFY(!w.page().btnRemove->isEnabled());
    QCOMPARE(w.page().lblTotal->text(), QStringLiteral("Total Paid 0, Now 0, Profit 0%"));
}

void PortfolioTest::editingCommitsOrRefuses()
{
    PortfolioWindow w;
    QTableWidget* g = w.grid();
    const int held = w.position(pf::ColNoHeld);
    // Kept for two checks: the value must still be this after the text is set, and must differ
    // from it after Return.
    const QString valueNow = w.cell(1, pf::ColValueNow);

    g->setCurrentCell(1, held);
    g->item(1, held)->setText(QStringLiteral("200"));
    QCOMPARE(w.cell(1, pf::ColValueNow), valueNow); // not committed yet
    QTest::keyClick(g, Qt::Key_Return);
    // A copy of the committed row, with its value cleared and worked out again by the core.
    // Clearing it first keeps a stale value from passing the comparison.
    pf::Row expected = w.page().portfolio().rows[0];
    expected[pf::ColValueNow].clear();
    const MarketStore& store = w.f->store();
    pf::updatePortfolioColumns(expected, pf::seriesOf(store, pf::findPortfolioShare(store, expected[pf::ColName])), {});
    QCOMPARE(w.cell(1, pf::ColValueNow), QString::fromStdString(expected[pf::ColValueNow]));
    QVERIFY(w.cell(1, pf::ColValueNow) != valueNow);
    QVERIFY(w.f->btnSave->isEnabled());

    // Not a whole number: refused with a message, the text from before back.
    g->item(1, held)->setText(QStringLiteral("2x"));
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(w.fx.prompts().errors.back(), std::string("'2x' is not a valid integer value."));
    // 200 comes back and not the file's 100: the text restored is the last one committed.
    QCOMPARE(w.cell(1, pf::ColNoHeld), QStringLiteral("200"));

    // The date picker sits over a Date of Purchase cell and writes its date.
    g->setCurrentCell(2, w.position(pf::ColDateOfPurchase));
    QVERIFY(w.page().DateTimePicker1->isVisible());
    QCOMPARE(w.page().DateTimePicker1->date(), QDate(2024, 3, 15)); // "-": today
    // The cell shows two digits of the year, and this text is what the refused date further down
    // has to fall back to.
    w.page().DateTimePicker1->setDate(QDate(2050, 1, 2));
    QCOMPARE(w.cell(2, pf::ColDateOfPurchase), QStringLiteral("2-Jan-50"));
    g->setCurrentCell(2, 1);
    QVERIFY(!w.page().DateTimePicker1->isVisible());

    // A typed date that cannot be read back is refused.
    g->item(2, w.position(pf::ColDateOfPurchase))->setText(QStringLiteral("31-Feb-04"));
    // No Return this time: once the current cell has moved, the typed date has been checked and
    // replaced, as February has no 31st.
    g->setCurrentCell(2, 2);
    QCOMPARE(w.cell(2, pf::ColDateOfPurchase), QStringLiteral("2-Jan-50"));

    // Delete while a cell is being edited removes the whole row.
    g->setCurrentCell(1, held);
    g->editItem(g->item(1, held));
    // editItem() opens a line edit that takes the focus. Delete is sent to that editor and not to
    // the table, because there it would normally just delete a character.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_Delete);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->item(1, 0)->text(), QString::fromStdString(w.market + " " + w.live2));
}

void PortfolioTest::dropsAndTheReplaceQuestion()
{
    PortfolioWindow w;
    w.selectShare(w.live2);
    const QString name1 = w.grid()->item(1, 0)->text();
    // Queued before the drop, because the question is put and answered while the drop event is
    // being handled.
    w.fx.prompts().answers.push_back(Answer::No);
    w.drop(1, true);
    // The old name is quoted with its market code, the new one as the bare share code.
    QCOMPARE(w.fx.prompts().questions.back().text, "Are you sure you want to change the name in this row from \"" +
                                                       name1.toStdString() + "\" to \"" + w.live2 + "\"?");
    QCOMPARE(w.grid()->item(1, 0)->text(), name1);
    QCOMPARE(w.grid()->rowCount(), 5);

    w.drop(1, false); // on the Price Paid cell: appended
    QCOMPARE(w.grid()->rowCount(), 6);
    w.drop(1, true); // Yes: the name changes, the stored texts stay
    QCOMPARE(w.grid()->item(1, 0)->text(), QString::fromStdString(w.market + " " + w.live2));
    QCOMPARE(w.cell(1, pf::ColPricePaid), QStringLiteral("120½"));
}

void PortfolioTest::sortingAndMovingRowsAndColumns()
{
    PortfolioWindow w;
    QTableWidget* g = w.grid();
    QHeaderView* header = g->horizontalHeader();
    // Lists the names of the holdings from top to bottom, without the heading row and the
    // new-entry row. It reads items by the table's own row numbers, so a new order here means that
    // the texts have moved and not just the header's sections.
    auto names = [&] {
        QStringList out;
        for (int r = 1; r + 1 < g->rowCount(); ++r)
            out << g->item(r, 0)->text();
        return out;
    };
    // Sorting answers to the release of the right button over a heading, so no press is sent. The
    // position is looked up at the call, which keeps it right after columns have moved.
    auto rightRelease = [&](int logical) {
        const int x = header->sectionViewportPosition(w.position(logical)) + 3;
        QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, QPoint(x, 5));
    };
    const QString gone = QStringLiteral("^NOWHERE GONE");
    g->horizontalScrollBar()->setValue(0);
    rightRelease(pf::ColPriceNow);
    QCOMPARE(names().last(), gone); // "n/a" last when ascending
    const QStringList ascending = names();
    rightRelease(pf::ColPriceNow);
    QCOMPARE(names().first(), gone);
    // A second release on the same heading reverses the whole order, not just the place of the
    // "n/a" row.
    QCOMPARE(names(), (QStringList{gone, ascending[1], ascending[0]}));
    QVERIFY(w.f->btnSave->isEnabled());

    // The new-entry row dragged to the top leaves the table as it was.
    const QStringList before = names();
    g->verticalHeader()->moveSection(g->rowCount() - 1, 1);
    QCOMPARE(names(), before);
    // The row from position 1 goes to position 3, so a, b, c becomes b, c, a.
    g->verticalHeader()->moveSection(1, 3);
    QCOMPARE(names(), (QStringList{before[1], before[2], before[0]}));

    // No. Held dragged to the second position: the texts move, the file keeps the map.
    header->moveSection(pf::ColNoHeld, 1);
    QCOMPARE(g->item(0, 1)->text(), QStringLiteral("No. Held"));
    QCOMPARE(w.position(pf::ColNoHeld), 1);
    QCOMPARE(header->visualIndex(1), 1); // the table's own columns stay in place
    // An empty result means that no error was reported. The file is then read into a separate
    // portfolio, to show that the column order was stored and not just held by the page.
    QVERIFY(w.f->page<PortfolioPage>().savePortfolio().isEmpty());
    pf::Portfolio read;
    pf::getPortfolioFile(read, w.f->store(), w.fx.dataDir(), "Growth", true, {});
    QCOMPARE(read.columns.position[pf::ColNoHeld], 1);
}

void PortfolioTest::newRenameAndDelete()
{
    PortfolioWindow w;
    PortfolioPage& p = w.page();
    const fs::path data = w.fx.dataDir();

    // "[Add new portfolio]" with unsaved changes: the question, then an empty table.
    w.grid()->setCurrentCell(1, 1);
    p.btnRemoveClick();
    // Queued ahead because choose() asks the question before it returns. No drops the removal, so
    // nothing is left to save.
    w.fx.prompts().answers.push_back(Answer::No);
    w.choose(2);
    QCOMPARE(w.fx.prompts().questions.back().text, std::string("Save changes to 'Growth'?"));
    // An empty table consists of the heading row and the new-entry row. Add stays off until the
    // portfolio has a name.
    QCOMPARE(w.grid()->rowCount(), 2);
    QCOMPARE(p.portfolio().columns.width, pf::kDefaultWidths);
    QVERIFY(!p.btnAdd->isEnabled());
    QVERIFY(!w.f->btnSave->isEnabled());

    // Typing an existing name switches to that portfolio.
    w.typeName(QStringLiteral("income"));
    // The match ignores case, and the box shows the name as the portfolio has it.
    QCOMPARE(p.lstPortfolio->currentText(), QStringLiteral("Income"));
    QCOMPARE(w.grid()->rowCount(), 3);

    // A new one, named: it has no file until it is saved.
    w.choose(2);
    // An unknown name typed on the last entry creates a portfolio, which is listed ahead of that
    // entry.
    w.typeName(QStringLiteral("Pension"));
    QCOMPARE(w.entries(), (QStringList{"Growth", "Income", "Pension", "[Add new portfolio]"}));
    QVERIFY(p.btnAdd->isEnabled());
    QVERIFY(!fs::exists(data / "Pension.dat"));

    // Names that cannot name a file, and the name of another portfolio, are refused.
    w.choose(0);
    // No save has run in this test, so a backup is made by hand for the rename below to carry
    // along.
    std::ofstream(data / "Growth.bak") << "x";
    // The first holds a path separator and the second is the parent folder. Income is fine as a
    // switch from the last entry, but here it would rename Growth to a name in use.
    for (const char* bad : {"a/b", "..", "Income"}) {
        const size_t errors = w.fx.prompts().errors.size();
        w.typeName(QString::fromLatin1(bad));
        QCOMPARE(w.fx.prompts().errors.size(), errors + 1);
        QCOMPARE(w.entries()[0], QStringLiteral("Growth"));
        QCOMPARE(p.lstPortfolio->currentText(), QStringLiteral("Growth"));
    }
    // Renaming Growth to Capital renames both files.
    w.typeName(QStringLiteral("Capital"));
    QCOMPARE(w.entries()[0], QStringLiteral("Capital"));
    QVERIFY(fs::exists(data / "Capital.dat") && fs::exists(data / "Capital.bak"));
    QVERIFY(!fs::exists(data / "Growth.dat") && !fs::exists(data / "Growth.bak"));

    // Delete with the whole name selected: the question, then the files go.
    auto deleteSelected = [&] {
        p.lstPortfolio->lineEdit()->selectAll();
        QTest::keyClick(p.lstPortfolio->lineEdit(), Qt::Key_Delete);
    };
    // No answer is queued, and the prompt fixture then answers Yes, even though the question's
    // default is No.
    deleteSelected();
    QCOMPARE(w.fx.prompts().questions.back().text,
             std::string("Are you sure you want to delete the portfolio 'Capital'?"));
    QCOMPARE(w.fx.prompts().questions.back().pos->x, 10);
    QVERIFY(w.fx.prompts().questions.back().defaultNo); // Enter keeps the portfolio
    QVERIFY(!fs::exists(data / "Capital.dat") && !fs::exists(data / "Capital.bak"));
    QCOMPARE(w.entries(), (QStringList{"Income", "Pension", "[Add new portfolio]"}));
    QCOMPARE(p.lstPortfolio->currentText(), QStringLiteral("Income"));
    deleteSelected();
    deleteSelected(); // Pension, which had no file
    QCOMPARE(w.entries(), (QStringList{"[Add new portfolio]"}));
    QCOMPARE(w.grid()->rowCount(), 2);
    QVERIFY(!p.btnAdd->isEnabled());
}

void PortfolioTest::undoAlternatesBetweenGenerations()
{
    PortfolioWindow w;
    PortfolioPage& p = w.page();
    // A second generation: one row fewer.
    w.grid()->setCurrentCell(3, 1);
    p.btnRemoveClick();
    // Saving makes the old file the backup: Growth.dat now has two holdings and Growth.bak three.
    QVERIFY(p.savePortfolio().isEmpty());
    // The page was saved directly and not through the Save button, so the modified mark is cleared
    // as a separate step.
    w.f->setPortfolioModified(false);
    QCOMPARE(w.grid()->rowCount(), 4);

    QTest::mouseClick(p.btnPortfolioUndo, Qt::LeftButton);
    QCOMPARE(w.grid()->rowCount(), 5); // the previous generation, waiting to be saved
    QVERIFY(w.f->btnSave->isEnabled());
    QTest::mouseClick(p.btnPortfolioUndo, Qt::LeftButton);
    QCOMPARE(w.grid()->rowCount(), 4); // back to the stored one
    QVERIFY(!w.f->btnSave->isEnabled());
    QVERIFY(w.fx.prompts().errors.empty());

    // The table shows the stored generation at this point, so the next Undo asks for the backup.
    // When that cannot be read, the heading and new-entry rows are all that is left.
    fs::remove(w.fx.dataDir() / "Growth.bak");
    QTest::mouseClick(p.btnPortfolioUndo, Qt::LeftButton);
    QCOMPARE(w.fx.prompts().errors.back(), std::string("The required portfolio file is damaged or cannot be found."));
    QCOMPARE(w.grid()->rowCount(), 2);
}

void PortfolioTest::printAndExport()
{
    PortfolioWindow w;
    std::vector<pf::Record> many;
    // Ninety holdings run over the first page, which the heading checks need.
    for (int i = 0; i < 90; ++i)
        many.push_back({padCode(w.live1), padCode(w.market), float(100 + i), 0, i});
    w.write("Many", many);
    // The page read its list before this file existed, so the entry is put in by hand, ahead of
    // "[Add new portfolio]".
    w.page().lstPortfolio->insertItem(2, QStringLiteral("Many"));
    w.choose(w.entries().indexOf(QStringLiteral("Many")));
    QCOMPARE(w.grid()->rowCount(), 92);

    auto dialog = std::make_unique<PdfPrintDialog>();
    dialog->path = QString::fromStdString((w.fx.root() / "portfolio.pdf").string());
    // Copied now, because the dialog is moved into the page below and this pointer is then empty.
    const QString pdfPath = dialog->path;
    w.page().setPrintDialog(std::move(dialog));
    w.page().Printportfolio1->trigger();
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects in the raw PDF. The character after the word matters: without it the
    // page tree's "/Type /Pages" would be counted too.
    const int pages = int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "));
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

    // The pages as images: the title stands above the headings on the first
    // page only; every page has its headings at the same height.
    const QString pngBase = QString::fromStdString((w.fx.root() / "page").string());
    // pdftoppm turns each page into a PNG and has to be installed where the test runs. At 50 dots
    // per inch one pixel is about half a millimetre, which sets the scale for the tolerances
    // below.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                              QStringLiteral("-gray"), pdfPath, pngBase});
    // waitForFinished() also gives false when the program could not be started.
    QVERIFY(render.waitForFinished(120000) && render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0);
    QDir root(QString::fromStdString(w.fx.root().string()));
    // Sorting by name gives page order, as pdftoppm pads the page numbers with zeros to equal
    // length.
    const QStringList pngs = root.entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(int(pngs.size()), pages);
    // Collects the rows that hold a pixel darker than mid-grey, from top to bottom and without
    // repeats thanks to the break. The first element is therefore the top edge of the print on the
    // page.
    auto inkRows = [](const QImage& image) {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    std::vector<std::vector<int>> ink;
    for (const QString& png : pngs) {
        const QImage image(root.filePath(png));
        QVERIFY(!image.isNull());
        ink.push_back(inkRows(image));
        QVERIFY(!ink.back().empty());
    }
    // Measured on the second page, where no title stands above the headings. Index 1 exists
    // because two pages were required above and the number of images matches.
    const int headings = ink[1].front();
    // One pixel of slack either way allows for rounding when a page is turned into an image.
    auto hasInkAt = [](const std::vector<int>& rows, int y) {
        return std::any_of(rows.begin(), rows.end(), [y](int r) { return std::abs(r - y) <= 1; });
    };
    QVERIFY2(ink[0].front() < headings - 5, "the title is above the headings on the first page");
    QVERIFY(hasInkAt(ink[0], headings));
    for (size_t i = 1; i < ink.size(); ++i)
        QVERIFY2(std::abs(ink[i].front() - headings) <= 1, "no title after the first page, headings on every page");

    // The name has no extension and the result is looked for as many.csv, so the export has to add
    // it.
    w.fx.prompts().saveResults.push_back((w.fx.root() / "many").string());
    w.page().Exportportfolio1->trigger();
    QCOMPARE(w.fx.prompts().fileDialogs.back().caption, std::string("Export Portfolio"));
    QCOMPARE(w.fx.prompts().fileDialogs.back().suggestedName, std::string("Many"));
    QCOMPARE(bytesOf(w.fx.root() / "many.csv"), pf::portfolioCsv(w.page().portfolio()));

    // The folder "no" does not exist, so the file cannot be created and the message has to appear.
    w.fx.prompts().saveResults.push_back((w.fx.root() / "no" / "such.csv").string());
    w.page().Exportportfolio1->trigger();
    QCOMPARE(w.fx.prompts().errors.back(),
             std::string("Could not save portfolio. Please check that the target file is not already open."));
}

void PortfolioTest::wideAndNormalWidth()
{
    PortfolioWindow w;
    PortfolioPage& p = w.page();
    w.selectShare(w.live1);
    QTest::mouseClick(p.btnResize, Qt::LeftButton);
    QCOMPARE(p.btnResize->text(), QStringLiteral("<"));
    // The page control grows from 249 to 465 pixels, and the controls on and beside it shift with
    // it. These are exact pixel positions, so a change to the layout has to be carried over here.
    QCOMPARE(w.f->PageControl2->width(), 465);
    QCOMPARE(p.grdPortfolio->width(), 451);
    QCOMPARE(p.lstPortfolio->x(), 180);
    QCOMPARE(w.f->Graph->x(), 480);
    // Another page restores the normal width.
    w.f->PageControl2->setCurrentPage(w.f->page<AveragesPage>().page);
    // The button is not clicked again: changing the page is enough to bring back the narrow
    // layout.
    QCOMPARE(p.btnResize->text(), QStringLiteral(">"));
    QCOMPARE(w.f->PageControl2->width(), 249);
    QCOMPARE(p.btnAdd->x(), 3);
}

TRENDMILL_APP_TEST(PortfolioTest)
#include "PortfolioTest.moc"
