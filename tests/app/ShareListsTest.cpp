/*
 * Drives the main window through its widgets and checks that the share lists, their count labels,
 * the current share, the graph title and the price grid change together. Each test builds its own
 * FormFixture, so no state passes from one test to the next. Tests that need known prices craft a
 * market into CAL's slot and then call refreshLists, because the widgets show the old contents
 * until then. Expected lists mostly come from calling the list builders on the same store and
 * filter, which ties the display to the builders; literal names pin the finer points such as sort
 * order.
 */
#include "screening/ShareLists.h"

#include "AppTest.h"
#include "CraftedMarket.h"
#include "FormFixture.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/PageControl.h"
#include "app/store/DelistedPage.h"
#include "app/store/IndicesPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// The markets list has one row per known market in key order, so the key of the padded code serves
// as the row number. Changing the check state makes the list emit itemChanged, as a user's click
// on the box would. Setting a state the row already has emits nothing.
void setTick(TForm1& f, const char* code, bool ticked)
{
    const int line = f.store().keyOfMarket(padCode(code));
    f.page<IndicesPage>().lstMarkets->item(line)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class ShareListsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void listsFollowTheBuildersOrderWithCounts();
    void delistedClickMakesItsShareCurrent();
    void searchSelectsAsTheUserTypes();
    void untickingTheOnlyMarketClearsEverything();
    void listSettingsRebuildTheLists();
    void affixPositionAsksToSaveAModifiedPortfolio();
    void dragStartsOnlyOnThePortfoliosPageBelowTheFirstItem();
};

void ShareListsTest::listsFollowTheBuildersOrderWithCounts()
{
    FormFixture fx;
    TForm1& f = fx.form();
    // Four names differ from each other only in case or in their last letter, which makes the tie
    // rule visible: ZZa and ZZA are equal without case and must keep this order. ZzOld has a price
    // on the first of the three days and none after, and is expected among the delisted.
    craftMarket(f, fx.slotOf("CAL"), {2024, 3, 1}, 3,
                {{"ZzOld", {5, 0, 0}}, {"zzB", {1, 2, 3}}, {"ZZa", {1, 2, 3}}, {"Zzc", {1, 2, 3}}, {"ZZA", {1, 2, 3}}},
                1);
    f.refreshLists();

    // Letters without regard to case, equal texts in the order they were added
    // (Qt's own order would put every capital first).
    const QStringList all = itemsOf(f.lstAllShares);
    // This shows that the window displays what the builder returns, but it would also pass if the
    // builder sorted wrongly. The literal order below covers that.
    QCOMPARE(all, qtexts(buildAllSharesList(f.store(), f.priceFilter()).items));
    // The search starts at ZZa because it was added before ZZA and so leads the group. The five
    // names must stand side by side, so no other share in the window may sort between them.
    // Sorting by character code would instead give ZZA, ZZa, ZzOld, Zzc, zzB.
    const qsizetype first = all.indexOf(QStringLiteral("ZZa"));
    QVERIFY(first >= 0);
    QCOMPARE(all.mid(first, 5), (QStringList{"ZZa", "ZZA", "zzB", "Zzc", "ZzOld"}));
    QCOMPARE(f.lblAllShares->text(), QStringLiteral("Shares (%1)").arg(all.size()));

    // The delisted list has its own builder, which takes no price filter, and its label counts its
    // own rows.
    DelistedPage& d = f.page<DelistedPage>();
    QCOMPARE(itemsOf(d.lstDelisted), qtexts(buildDelistedList(f.store()).items));
    QVERIFY(itemsOf(d.lstDelisted).contains(QStringLiteral("ZzOld")));
    QCOMPARE(d.lblDelisted->text(), QStringLiteral("Delisted? (%1)").arg(d.lstDelisted->count()));
    QVERIFY(d.btnSelectAll->isEnabled());

    // The first item is the current share after start-up.
    QCOMPARE(f.lstAllShares->selectedItems().size(), 1);
    QVERIFY(f.currentShare().selected);
}

void ShareListsTest::delistedClickMakesItsShareCurrent()
{
    FormFixture fx;
    TForm1& f = fx.form();
    const int cal = fx.slotOf("CAL");
    // OLD1 and NEW1 have identical prices, 100, 103 and then none, so they can pass for one share
    // under two names. The start date, 4 March 2024, becomes the heading of the first grid column.
    craftMarket(f, cal, {2024, 3, 4}, 3, {{"OLD1", {100, 103, 0}}, {"NEW1", {100, 103, 0}}, {"A&B", {100, 103}}}, 1);
    f.refreshLists();
    DelistedPage& d = f.page<DelistedPage>();
    // The page is brought to the front first, since the clicks below go to a list that lies on it.
    f.PageControl2->setCurrentPage(d.page);

    clickItem(d.lstDelisted, rowOf(d.lstDelisted, "OLD1"));
    QCOMPARE(f.currentShare().name, std::string("OLD1"));
    QCOMPARE(f.currentShare().slot, cal);
    QCOMPARE(f.currentShare().position, 1);
    QCOMPARE(selectedItemText(f.lstAllShares), QStringLiteral("OLD1"));
    QCOMPARE(f.lblGraphTitle->text(), QStringLiteral("OLD1 (Delisted?)"));
    QVERIFY(f.grdPrice->isEnabled());
    QCOMPARE(f.grdPrice->columnCount(), 3);
    // The grid has one column per market day, with dates in row 0 and prices in row 1. The third
    // day's stored 0 means no price and is shown as a dash.
    QCOMPARE(f.grdPrice->item(0, 0)->text(), QStringLiteral("4-Mar-24"));
    QCOMPARE(f.grdPrice->item(1, 1)->text(), QStringLiteral("103"));
    QCOMPARE(f.grdPrice->item(1, 2)->text(), QStringLiteral("-"));
    QVERIFY(d.btnDelete->isEnabled());
    QVERIFY(!d.btnCombine->isEnabled()); // the delisted share is the current one

    // The share that continues it: Combine may fill its gaps.
    clickItem(f.lstAllShares, rowOf(f.lstAllShares, "NEW1"));
    QCOMPARE(f.currentShare().name, std::string("NEW1"));
    QVERIFY(d.btnCombine->isEnabled());
    // Choosing a share in the main list leaves the delisted line selected. Combine depends on
    // this: it needs a delisted selection and a different current share at the same time.
    QCOMPARE(selectedItemText(d.lstDelisted), QStringLiteral("OLD1"));

    // A click on the line that is still selected makes it current again.
    clickItem(d.lstDelisted, rowOf(d.lstDelisted, "OLD1"));
    // The OLD1 line was selected before the click, so Qt reports no change of selection. The click
    // itself has to be handled for the share to become current again.
    QCOMPARE(f.currentShare().name, std::string("OLD1"));
    clickItem(f.lstAllShares, rowOf(f.lstAllShares, "NEW1"));

    // An "&" in a name is shown as it is.
    clickItem(f.lstAllShares, rowOf(f.lstAllShares, "A&B"));
    // The change is taken from the last two prices: from 100 to 103 is +3%.
    QCOMPARE(f.lblGraphTitle->text(), QStringLiteral("A&B (+3% @ 103)"));
}

void ShareListsTest::searchSelectsAsTheUserTypes()
{
    FormFixture fx;
    TForm1& f = fx.form();
    // XYZABCDE begins with the text to be typed and is added before XYZ, so a search that stopped
    // at the first partial match would pick the wrong share. ZXY has the same letters in another
    // order.
    craftMarket(f, fx.slotOf("CAL"), {2024, 3, 4}, 2, {{"XYZABCDE", {1, 2}}, {"ZXY", {1, 2}}, {"XYZ", {3, 4}}});
    f.refreshLists();

    f.edtSearch->setFocus();
    // The keys arrive one at a time and in lower case, so the selection may move on the way; what
    // counts is where it stands after the last key. The title's 33% is the step from 3 to 4,
    // rounded.
    QTest::keyClicks(f.edtSearch, QStringLiteral("xyz"));
    QCOMPARE(selectedItemText(f.lstAllShares), QStringLiteral("XYZ"));
    QCOMPARE(f.currentShare().name, std::string("XYZ"));
    QCOMPARE(f.lblGraphTitle->text(), QStringLiteral("XYZ (+33% @ 4)"));

    f.edtSearch->clear();
    QTest::keyClicks(f.edtSearch, QStringLiteral("zxy"));
    QCOMPARE(f.currentShare().name, std::string("ZXY"));

    // An empty text scores 0 everywhere: nothing changes.
    f.edtSearch->clear();
    QCOMPARE(f.currentShare().name, std::string("ZXY"));
    QCOMPARE(selectedItemText(f.lstAllShares), QStringLiteral("ZXY"));
}

void ShareListsTest::untickingTheOnlyMarketClearsEverything()
{
    FormFixture::Options o;
    o.today = {2026, 12, 11};
    FormFixture fx(o);
    TForm1& f = fx.form();
    // Two of the three loaded markets go first. CAL alone must still fill the list and keep a
    // share current, so that the emptiness checked further down is the work of the last untick.
    setTick(f, "ALD", false);
    setTick(f, "BRW", false);
    QVERIFY(f.lstAllShares->count() > 0);
    QVERIFY(f.currentShare().selected);

    setTick(f, "CAL", false);
    QCOMPARE(f.lstAllShares->count(), 0);
    QCOMPARE(f.lblAllShares->text(), QStringLiteral("Shares (0)"));
    QCOMPARE(f.page<DelistedPage>().lblDelisted->text(), QStringLiteral("Delisted? (0)"));
    QVERIFY(!f.page<DelistedPage>().btnSelectAll->isEnabled());
    QCOMPARE(f.page<DelistedPage>().lstRecentIssues->count(), 0);
    QCOMPARE(f.page<AveragesPage>().lblMovingUp->text(), QStringLiteral("Above (0)"));
    QCOMPARE(f.page<AveragesPage>().lblMovingDown->text(), QStringLiteral("Below (0)"));
    QCOMPARE(f.page<MoversPage>().lblRisers->text(), QStringLiteral("Risers (0)"));
    QCOMPARE(f.page<MoversPage>().lblFallers->text(), QStringLiteral("Fallers (0)"));
    QCOMPARE(f.page<HighLowPage>().lblHighs->text(), QStringLiteral("Highs (0)"));
    QCOMPARE(f.page<HighLowPage>().lblLows->text(), QStringLiteral("Lows (0)"));
    // With no share left the current share is reset, name included, and what hangs on it follows:
    // no title, a disabled grid without columns and no popup menu on the graph.
    QVERIFY(!f.currentShare().selected);
    QVERIFY(f.currentShare().name.empty());
    QVERIFY(f.lblGraphTitle->text().isEmpty());
    QVERIFY(!f.grdPrice->isEnabled());
    QCOMPARE(f.grdPrice->columnCount(), 0);
    QVERIFY(!f.graphPopupMayOpen());

    // Ticking it again selects its first share.
    setTick(f, "CAL", true);
    QVERIFY(f.currentShare().selected);
    QCOMPARE(selectedItemText(f.lstAllShares), f.lstAllShares->item(0)->text());
    QVERIFY(!f.lblGraphTitle->text().isEmpty());
}

void ShareListsTest::listSettingsRebuildTheLists()
{
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = f.page<IndicesPage>();
    f.PageControl2->setCurrentPage(ix.page);
    // Rebuilds the expected lines from the store as it is at the moment of the call, so the same
    // helper serves after the affix settings have changed the names.
    auto allShares = [&](PriceFilter filter) { return qtexts(buildAllSharesList(f.store(), filter).items); };
    const QStringList unfiltered = itemsOf(f.lstAllShares);

    // In help mode the click shows help and the tick is put back.
    QTest::mouseClick(f.btnHint, Qt::LeftButton);
    QTest::mouseClick(ix.chkScope, Qt::LeftButton);
    QVERIFY(!ix.chkScope->isChecked());
    QCOMPARE(f.priceFilter().flags(), 0);

    // Help mode lasts for one click: the same click now takes effect although btnHint was not
    // pressed again. The flags are 2 for the ticked box plus 1 for the second scope entry, so they
    // read 2 here and 3 after the next change.
    QTest::mouseClick(ix.chkScope, Qt::LeftButton);
    QCOMPARE(f.priceFilter().flags(), 2);
    QVERIFY(ix.lstScope->isEnabled() && ix.spnThreshold->isEnabled());
    QCOMPARE(itemsOf(f.lstAllShares), allShares({true, false, 50}));
    // The list must really shrink. Without this check the comparison above would also hold for a
    // filter that drops nothing.
    QVERIFY(f.lstAllShares->count() < unfiltered.size());

    ix.lstScope->setCurrentIndex(1);
    QCOMPARE(f.priceFilter().flags(), 3);
    QCOMPARE(itemsOf(f.lstAllShares), allShares({true, true, 50}));

    ix.spnThreshold->setValue(200);
    QCOMPARE(itemsOf(f.lstAllShares), allShares({true, true, 200}));
    QCOMPARE(f.lblAllShares->text(), QStringLiteral("Shares (%1)").arg(f.lstAllShares->count()));

    // A half-typed threshold is ignored.
    ix.spnThreshold->findChild<QLineEdit*>()->setText(QString());
    // Emptying the spin box's inner editor leaves it without a valid number, and the filter has to
    // keep 200 rather than fall to 0.
    QCOMPARE(f.priceFilter().threshold, 200);

    QTest::mouseClick(ix.chkScope, Qt::LeftButton);
    QVERIFY(!ix.lstScope->isEnabled());
    // Unticking the box is enough to get the full list back, even though the second scope entry
    // and the threshold of 200 are still set.
    QCOMPARE(itemsOf(f.lstAllShares), unfiltered);

    // The market affix before or after the share codes.
    QTest::mouseClick(ix.chkSymbol, Qt::LeftButton);
    QVERIFY(f.store().affixOn);
    QVERIFY(itemsOf(f.lstAllShares).contains(QStringLiteral("ALD AB C")));
    // The affix becomes part of the current share's name too, so that name still matches the text
    // of its line in the list.
    QCOMPARE(QString::fromStdString(f.currentShare().name), f.lstAllShares->item(0)->text());
    ix.lstSymbol->setCurrentIndex(1);
    QVERIFY(itemsOf(f.lstAllShares).contains(QStringLiteral("AB C ALD")));
    QCOMPARE(itemsOf(f.lstAllShares), allShares({}));

    // The recent issues alone follow their days, and the label its number.
    DelistedPage& d = f.page<DelistedPage>();
    d.spnRecentDays->setValue(2);
    QCOMPARE(d.lblRecentDays2->text(), QStringLiteral("days"));
    QCOMPARE(itemsOf(d.lstRecentIssues), qtexts(buildRecentIssues(f.store(), f.priceFilter(), 2).items));
    d.spnRecentDays->setValue(1);
    QCOMPARE(d.lblRecentDays2->text(), QStringLiteral("day"));
    QCOMPARE(itemsOf(d.lstRecentIssues), qtexts(buildRecentIssues(f.store(), f.priceFilter(), 1).items));
}

void ShareListsTest::affixPositionAsksToSaveAModifiedPortfolio()
{
    FormFixture fx;
    TForm1& f = fx.form();
    f.setPortfolioModified(true);
    // The answer is queued before the index changes, because the question comes up while
    // setCurrentIndex is still running.
    fx.prompts().answers.push_back(Answer::No);
    f.page<IndicesPage>().lstSymbol->setCurrentIndex(1);

    QCOMPARE(fx.prompts().questions.size(), size_t(1));
    const auto& q = fx.prompts().questions[0];
    QCOMPARE(q.text, "Save changes to '" + f.page<PortfolioPage>().portfolioName().toStdString() + "'?");
    QVERIFY(q.buttons == Buttons::YesNo);
    QVERIFY(q.pos.has_value());
    // The question is placed at a fixed offset from the window's outer corner, frame included, so
    // it moves with the window.
    QCOMPARE(QPoint(q.pos->x, q.pos->y), f.frameGeometry().topLeft() + QPoint(261, 132));
    // Not saved; the table is then read again from its file (names carry the
    // affix), which drops the changes.
    QVERIFY(!f.portfolioModified());
    QVERIFY(!f.store().affixPrefix);
}

void ShareListsTest::dragStartsOnlyOnThePortfoliosPageBelowTheFirstItem()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QListWidget* list = f.lstAllShares;
    // Both points are in the list's own coordinates and are taken once. They stay valid through
    // the page changes because the list's rows do not change.
    const QPoint first = list->visualItemRect(list->item(0)).center();
    const QPoint second = list->visualItemRect(list->item(1)).center();

    f.PageControl2->setCurrentPage(f.page<PortfolioPage>().page);
    QVERIFY(!f.allSharesDragMayStart(first));
    QVERIFY(f.allSharesDragMayStart(second));

    // The point accepted a moment ago is refused here, so the open page alone makes the
    // difference. Help mode refuses it again further down, even on the portfolio page.
    f.PageControl2->setCurrentPage(f.page<AveragesPage>().page);
    QVERIFY(!f.allSharesDragMayStart(second));

    f.PageControl2->setCurrentPage(f.page<PortfolioPage>().page);
    f.btnHint->setChecked(true);
    QVERIFY(!f.allSharesDragMayStart(second));
    f.btnHint->setChecked(false);
}

TRENDMILL_APP_TEST(ShareListsTest)
#include "ShareListsTest.moc"
