/*
 * Checks the help-on-click mode, in which the next click shows the topic of the control under it
 * instead of working the control. The tests switch the mode on with btnHint, click a widget and
 * compare the topic file in the viewer; they also check that the click ended the mode and changed
 * no data. Others cover the help button, a click that cancels a running backtest, and the topic
 * file behind each help context in the layout and menu tables.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/screening/MoversPage.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/LayoutTable.h"
#include "app/shell/PageControl.h"
#include "app/store/IndicesPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

bool helpCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WhatsThisCursor;
}

// Clicks a widget in help-on-click mode and returns the topic shown.
QString helpFor(TForm1& f, QWidget* w, QPoint at = {})
{
    // Closed first, so that a topic left from an earlier call cannot pass for the answer to this
    // one.
    f.help().close();
    // The button toggles, so the mode has to be off on entry; otherwise this click ends it and the
    // text below is returned.
    QTest::mouseClick(f.btnHint, Qt::LeftButton);
    if (!f.btnHint->isChecked())
        return QStringLiteral("(mode not on)");
    // A null point stands for the centre. QPoint(0, 0) is null as well, so the top left corner
    // cannot be asked for.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    if (f.btnHint->isChecked())
        return QStringLiteral("(mode still on)");
    return shownTopic(f);
}

} // namespace

class HelpModeTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void saveInHelpModeShowsHelpAndSavesNothing();
    void clicksShowTheTopicOfTheControl();
    void hintButtonToggles();
    void helpButtonShowsContents();
    void runningBacktestIsCancelledByAClick();
    void everyHelpContextHasATopic();
};

// The same button is clicked twice: the first click is used up by the help mode and leaves BRW
// modified, the second one saves it.
void HelpModeTest::saveInHelpModeShowsHelpAndSavesNothing()
{
    FormFixture fx;
    TForm1& f = fx.form();
    fx.markModified("BRW");
    QVERIFY(f.btnSave->isEnabled());

    QTest::mouseClick(f.btnHint, Qt::LeftButton);
    QVERIFY(f.btnHint->isChecked());
    QVERIFY(helpCursorShown());

    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    QCOMPARE(shownTopic(f), QStringLiteral("ctx70.html"));
    QVERIFY(f.help().viewer()->browser()->toPlainText().contains(QStringLiteral("Save")));
    QVERIFY(f.store().slots[size_t(fx.slotOf("BRW"))].modified);
    QVERIFY(!f.btnHint->isChecked());
    QVERIFY(!helpCursorShown());

    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    QVERIFY(!f.store().slots[size_t(fx.slotOf("BRW"))].modified);
    QVERIFY(!f.btnSave->isEnabled());
    QVERIFY(fx.prompts().errors.empty());
}

void HelpModeTest::clicksShowTheTopicOfTheControl()
{
    FormFixture fx;
    TForm1& f = fx.form();
    IndicesPage& ix = f.page<IndicesPage>();
    f.PageControl2->setCurrentPage(ix.page);

    // Item views receive their mouse events in the viewport, so the click goes there and not to
    // the list itself.
    QCOMPARE(helpFor(f, ix.lstMarkets->viewport()), QStringLiteral("ctx710.html"));
    QCOMPARE(helpFor(f, ix.chkScope), QStringLiteral("ctx730.html"));
    QCOMPARE(helpFor(f, ix.lblMarkets), QStringLiteral("ctx700.html")); // a label shows its page's topic
    // A spot near the lower edge, meant to hit the page itself and not one of its controls.
    QCOMPARE(helpFor(f, ix.page, {200, ix.page->height() - 3}), QStringLiteral("ctx700.html"));
    // A click on a tab would normally change the page; in this mode it shows the topic of the page
    // that is open.
    QCOMPARE(helpFor(f, f.PageControl2, f.PageControl2->tabRect(0).center()), QStringLiteral("ctx700.html"));
    QCOMPARE(helpFor(f, f.centralWidget(), {600, 8}), QStringLiteral("ctx40.html"));
    QCOMPARE(helpFor(f, f.Graph), QStringLiteral("ctx160.html"));
    QCOMPARE(helpFor(f, f.btnUpdate), QStringLiteral("ctx50.html"));
    QCOMPARE(helpFor(f, f.page<MoversPage>().lstRisers->viewport()), QStringLiteral("index.html"));

    // The click was taken: the page did not change, no market was unticked.
    QCOMPARE(f.PageControl2->currentPage(), ix.page);
    QCOMPARE(f.store().slotCount(), 3);
}

void HelpModeTest::hintButtonToggles()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QTest::mouseClick(f.btnHint, Qt::LeftButton);
    QVERIFY(f.btnHint->isChecked() && helpCursorShown());
    // The hint button is exempt from its own mode: a second click switches it off and opens no
    // topic.
    QTest::mouseClick(f.btnHint, Qt::LeftButton);
    QVERIFY(!f.btnHint->isChecked());
    QVERIFY(!helpCursorShown());
    QVERIFY(!f.help().isOpen());
}

void HelpModeTest::helpButtonShowsContents()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QTest::mouseClick(f.btnHelp, Qt::LeftButton);
    QCOMPARE(shownTopic(f), QStringLiteral("index.html"));
    // Links of the contents lead to the topics.
    QVERIFY(f.help().viewer()->browser()->toHtml().contains(QStringLiteral("ctx700.html")));
}

void HelpModeTest::runningBacktestIsCancelledByAClick()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    fx.markModified("ALD");
    // Returns while the optimisation is still running, so the click below meets a running
    // backtest.
    bt.findProfits(); // an optimisation of the current share runs

    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    QCOMPARE(bt.btnGetResults->text(), QStringLiteral("&Start"));
    QVERIFY(bt.Memo1->toPlainText().contains(QStringLiteral("Backtest cancelled.")));
    QCOMPARE(f.averaging().a, 1);
    QCOMPARE(f.averaging().b, 2);
    // The click that cancelled was used up by that, so nothing was saved; the next click on the
    // same button saves.
    QVERIFY(f.store().slots[size_t(fx.slotOf("ALD"))].modified);

    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    QVERIFY(!f.store().slots[size_t(fx.slotOf("ALD"))].modified);
}

void HelpModeTest::everyHelpContextHasATopic()
{
    const QDir book(QStringLiteral(TRENDMILL_HELP_DIR));
    QVERIFY(QFileInfo::exists(book.filePath(HelpSystem::defaultTopicFileName())));
    // Contexts of 0 or less carry no topic and are passed over. Context 70, for example, needs
    // ctx70.html in the help folder; a failure names the control.
    for (const ControlSpec& c : layoutTable())
        if (c.helpContext > 0)
            QVERIFY2(QFileInfo::exists(book.filePath(HelpSystem::topicFileName(c.helpContext))), c.name);
    for (const MenuItemSpec& m : menuTable())
        if (m.helpContext > 0)
            QVERIFY2(QFileInfo::exists(book.filePath(HelpSystem::topicFileName(m.helpContext))), m.name);
    // The window's own context is a constant of its own, so it is checked apart from the tables.
    QVERIFY(QFileInfo::exists(book.filePath(HelpSystem::topicFileName(kWindowHelpContext))));
}

TRENDMILL_APP_TEST(HelpModeTest)
#include "HelpModeTest.moc"
