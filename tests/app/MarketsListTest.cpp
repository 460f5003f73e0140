/*
 * Checks the list of markets on the Indices page and the Save and Undo buttons against the store
 * and the price files. Ticking a line loads a market and unticking it gives up its slot; the
 * file's read-only mark carries that choice over to the next start. The tests queue the user's
 * answers before the action that asks, then compare the tick, the slot, the file and the buttons,
 * which have to agree with one another.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/shell/PageControl.h"
#include "app/shell/TransientNote.h"
#include "app/store/IndicesPage.h"
#include "platform/posix/FileMark.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// The store's key for a market serves as its row in the list.
int lineOf(TForm1& f, const char* code)
{
    return f.store().keyOfMarket(padCode(code));
}

// Changes the item directly rather than by a click, so the Indices page need not be in view. The
// form's reaction, with any question it asks, is over when the call returns.
void setTick(TForm1& f, const char* code, bool ticked)
{
    f.page<IndicesPage>().lstMarkets->item(lineOf(f, code))->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool ticked(TForm1& f, const char* code)
{
    return f.page<IndicesPage>().lstMarkets->item(lineOf(f, code))->checkState() == Qt::Checked;
}

// Needs the page in view and the row already inside the viewport, as nothing is scrolled here.
void selectLine(TForm1& f, const char* code)
{
    QListWidget* list = f.page<IndicesPage>().lstMarkets;
    QListWidgetItem* item = list->item(lineOf(f, code));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

class MarketsListTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void untickModifiedMarket_data();
    void untickModifiedMarket();
    void tickAndUntickRememberedByTheReadOnlyMark();
    void onlyTickedLinesStaySelected();
    void clearAsksAndEmptiesTheMarket_data();
    void clearAsksAndEmptiesTheMarket();
    void undoStepsBackAGeneration();
};

void MarketsListTest::untickModifiedMarket_data()
{
    // The answers travel as int because a test data column needs a type known to Qt's meta-type
    // system; the test turns them back into Answer.
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel") << int(Answer::Cancel);
    QTest::newRow("No") << int(Answer::No);
    QTest::newRow("Yes") << int(Answer::Yes);
}

void MarketsListTest::untickModifiedMarket()
{
    QFETCH(int, answer);
    FormFixture fx;
    TForm1& f = fx.form();
    const auto file = fx.dataDir() / "BRW.mkt";
    fx.markModified("BRW");
    // Must be queued before the tick changes, since the question comes up during that call.
    fx.prompts().answers.push_back(Answer(answer));

    setTick(f, "BRW", false);
    QCOMPARE(fx.prompts().questions.size(), size_t(1));
    QCOMPARE(fx.prompts().questions[0].text,
             std::string("The prices for BRW have not been saved since being updated. Do you want to save them "
                         "now, otherwise the changes will be lost?"));
    QVERIFY(fx.prompts().questions[0].buttons == Buttons::YesNoCancel);

    if (Answer(answer) == Answer::Cancel) {
        // Cancel undoes the whole step: the tick returns, the market keeps its slot and its
        // unsaved changes, and the file stays writable.
        QVERIFY(ticked(f, "BRW"));
        QVERIFY(fx.slotOf("BRW") >= 0);
        QVERIFY(f.store().slots[size_t(fx.slotOf("BRW"))].modified);
        QVERIFY(!isReadOnly(file));
        QVERIFY(f.btnSave->isEnabled());
        return;
    }
    QVERIFY(!ticked(f, "BRW"));
    // The slot may be gone or merely free. Testing for a negative number first keeps it from being
    // used as an index.
    QVERIFY(fx.slotOf("BRW") < 0 || f.store().slots[size_t(fx.slotOf("BRW"))].isFree());
    QVERIFY(isReadOnly(file));
    // BRW was the only changed market, so nothing is left to save after Yes or No.
    QVERIFY(!f.btnSave->isEnabled());
    // Saving leaves the previous file as a .bak, so the backup shows whether the prices were
    // written: present after Yes, absent after No.
    QCOMPARE(std::filesystem::exists(fx.dataDir() / "BRW.bak"), Answer(answer) == Answer::Yes);
}

void MarketsListTest::tickAndUntickRememberedByTheReadOnlyMark()
{
    FormFixture fx;
    TForm1& f = fx.form();
    fx.markModified("CAL");
    setTick(f, "ALD", false);
    // ALD itself has no changes, so unticking it asks nothing even though CAL is unsaved.
    QVERIFY(fx.prompts().questions.empty());
    QVERIFY(isReadOnly(fx.dataDir() / "ALD.mkt"));
    QVERIFY(f.btnSave->isEnabled()); // CAL still has changes
    QVERIFY(fx.slotOf("ALD") < 0 || f.store().slots[size_t(fx.slotOf("ALD"))].isFree());

    setTick(f, "ALD", true);
    QVERIFY(ticked(f, "ALD"));
    QVERIFY(!isReadOnly(fx.dataDir() / "ALD.mkt"));
    QVERIFY(f.store().shareCount(fx.slotOf("ALD")) > 0);

    // A market without price files gets an empty slot; unticked again at the next start.
    setTick(f, "ALS", true);
    QVERIFY(fx.slotOf("ALS") >= 0);
    setTick(f, "BRW", false);
    // Answers the question about CAL's unsaved prices when the form closes. No drops the changes,
    // but CAL stays ticked.
    fx.prompts().answers.push_back(Answer::No);
    QVERIFY(fx.closeForm());
    // A second form on the same data folder; from here on use again, not f, which refers to the
    // closed one.
    TForm1& again = fx.start();
    QVERIFY(!ticked(again, "BRW"));
    QVERIFY(!ticked(again, "ALS"));
    QVERIFY(ticked(again, "ALD"));
    QVERIFY(ticked(again, "CAL"));
}

void MarketsListTest::onlyTickedLinesStaySelected()
{
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = f.page<IndicesPage>();
    f.PageControl2->setCurrentPage(ix.page);
    // Nothing is highlighted at the start, so the two buttons have no market to work on.
    QVERIFY(!ix.btnClear->isEnabled() && !ix.btnExport->isEnabled());

    selectLine(f, "ALS"); // not loaded
    QVERIFY(ix.lstMarkets->selectedItems().isEmpty());
    QVERIFY(!ix.btnClear->isEnabled() && !ix.btnExport->isEnabled());

    selectLine(f, "CAL");
    QCOMPARE(ix.lstMarkets->selectedItems().size(), 1);
    QVERIFY(ix.btnClear->isEnabled() && ix.btnExport->isEnabled());

    setTick(f, "CAL", false); // unticking the highlighted line drops the highlight
    QVERIFY(ix.lstMarkets->selectedItems().isEmpty());
    QVERIFY(!ix.btnClear->isEnabled());

    setTick(f, "CAL", true); // ticking the line under the pointer highlights it again
    QCOMPARE(ix.lstMarkets->selectedItems().size(), 1);
    QVERIFY(ix.btnClear->isEnabled());
}

void MarketsListTest::clearAsksAndEmptiesTheMarket_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(Answer::No);
    QTest::newRow("Yes") << int(Answer::Yes);
}

void MarketsListTest::clearAsksAndEmptiesTheMarket()
{
    QFETCH(int, answer);
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = f.page<IndicesPage>();
    f.PageControl2->setCurrentPage(ix.page);
    // Unsaved changes are set up on purpose, to show that clearing asks its own question only and
    // not whether to save as well.
    fx.markModified("ALD");
    selectLine(f, "ALD");
    fx.prompts().answers.push_back(Answer(answer));
    QTest::mouseClick(ix.btnClear, Qt::LeftButton);

    QCOMPARE(fx.prompts().questions.size(), size_t(1)); // no save question
    const auto& q = fx.prompts().questions[0];
    QCOMPARE(q.text, std::string("Are you sure you want to clear all data from the ALD market?"));
    QVERIFY(q.buttons == Buttons::YesNo);
    // The position is optional, so it is tested for presence before its coordinates are read.
    QVERIFY(q.pos && q.pos->x == 10 && q.pos->y == 150);
    QVERIFY(q.defaultNo); // Enter keeps the files

    // After Yes the file, the tick and the highlight's buttons go together, and Save goes off
    // because ALD held the only changes. After No all of them stay.
    const bool yes = Answer(answer) == Answer::Yes;
    QCOMPARE(std::filesystem::exists(fx.dataDir() / "ALD.mkt"), !yes);
    QCOMPARE(ticked(f, "ALD"), !yes);
    QCOMPARE(f.btnSave->isEnabled(), !yes);
    QCOMPARE(ix.btnClear->isEnabled(), !yes);
    // A cleared market keeps its line: the list still has one row for each known market.
    QCOMPARE(ix.lstMarkets->count(), int(f.store().known.size()));
}

void MarketsListTest::undoStepsBackAGeneration()
{
    FormFixture fx;
    TForm1& f = fx.form();
    fx.markModified("BRW");
    QTest::mouseClick(f.btnSave, Qt::LeftButton); // BRW.bak now holds the first generation
    QVERIFY(!f.btnSave->isEnabled());
    // A short note says what was saved.
    QVERIFY(f.lblNote->isVisible());
    QCOMPARE(f.lblNote->text(), QStringLiteral("Saved BRW"));

    QTest::mouseClick(f.btnUndo, Qt::LeftButton);
    // The prices now come from the backup and differ from the saved file, so BRW counts as
    // modified and Save is offered.
    QVERIFY(f.store().slots[size_t(fx.slotOf("BRW"))].modified);
    QVERIFY(f.btnSave->isEnabled());
    // Markets without a backup are named, as having no earlier version (not as damaged).
    QVERIFY(fx.prompts().errors.empty());
    // Only BRW was saved above, so the other two loaded markets have no backup, and one message
    // names them both.
    QCOMPARE(fx.prompts().messages.size(), size_t(1));
    QCOMPARE(fx.prompts().messages[0],
             std::string("There is no earlier saved version of the following indices yet: ALD, CAL"));

    QTest::mouseClick(f.btnUndo, Qt::LeftButton);
    // The second undo returns BRW to an unmodified state, so nothing is left to save.
    QVERIFY(!f.store().slots[size_t(fx.slotOf("BRW"))].modified);
    QVERIFY(!f.btnSave->isEnabled());
}

TRENDMILL_APP_TEST(MarketsListTest)
#include "MarketsListTest.moc"
