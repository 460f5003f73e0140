// The Update command in the window, against the reference price server.
#include "AppTest.h"
#include "FormFixture.h"
#include "app/acquisition/PriceUpdate.h"
#include "app/acquisition/ServerDialog.h"
#include "app/store/DelistedPage.h"
#include "app/store/IndicesPage.h"
#include "store/MarketStore.h"
#include "store/PriceFile.h"
#include "support/PricedServer.h"
#include "support/SmallMaster.h"
#include "support/StartedProgram.h"

#include <QAction>
#include <QDesktopServices>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <fstream>
#include <random>

namespace trendmill::test {

namespace fs = std::filesystem;

// Records the addresses the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    // QDesktopServices finds this method by its name through Qt's meta-object system. It has to
    // remain a slot that takes one QUrl, or no address would be recorded.
    void open(const QUrl& url) { opened.append(url); }
};

// One master folder and one server are shared by the tests, while each test has a window and data
// folder of its own. A test that needs a slow server starts a second one on the same master
// folder.
class UpdateTest : public QObject {
    Q_OBJECT

  private:
    // The server works from this folder, so the folder is declared first: members are destroyed in
    // reverse order, and the server goes before its files.
    std::unique_ptr<TempDir> m_master;
    std::unique_ptr<PricedServer> m_server;

    // A window whose ALD and CAL stop `behind` days before the master's last
    // day, with the markets list on `server`.
    std::unique_ptr<FormFixture> windowBehind(PricedServer& server, int behind = 3)
    {
        FormFixture::Options o;
        o.sampleData = false;
        o.today = {2026, 12, 11};
        auto f = std::make_unique<FormFixture>(o);
        // The markets list and the price files must be in the data folder before start(), since
        // the window loads them as it comes up.
        writeMarketsListFile(f->dataDir() / "indices.lst", shippedMarketsListText(server.hostPort()));
        for (const char* code : {"ALD", "CAL"}) {
            MarketSlot m;
            readPriceFile(m_master->path() / (std::string(code) + ".mkt"), m);
            // The market must have at least `behind` days, because the unsigned subtraction would
            // wrap round otherwise. Series may be shorter than that, so they are guarded: with
            // behind at 3, a series of two prices becomes empty.
            m.days.resize(m.days.size() - size_t(behind));
            for (auto& s : m.series)
                s.resize(s.size() > size_t(behind) ? s.size() - size_t(behind) : 0);
            // The cut changes which days are the last ones, so the delisted grouping is worked out
            // again before the market is encoded.
            regroupDelisted(m);
            const std::vector<uint8_t> bytes = encodePriceFile(m);
            std::ofstream(f->dataDir() / (std::string(code) + ".mkt"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        TForm1& form = f->start();
        // Both addresses are replaced after the start and before a test can press Update, so that
        // the window asks the test server.
        form.setPriceServerUrl(server.url(""));
        form.setServerLocatorUrl(server.url("/source.htm"));
        return f;
    }

    // The result is null before an update and after its dialog has closed. A pointer kept from an
    // earlier call may be dangling by then, so ask again after waiting.
    static ServerDialog* dialogOf(TForm1& form) { return form.priceUpdate() ? form.priceUpdate()->dialog() : nullptr; }
    // The commands an update disables.
    static std::vector<QWidget*> updateCommands(TForm1& form)
    {
        return {form.page<IndicesPage>().lstMarkets,
                form.page<DelistedPage>().btnCombine,
                form.page<DelistedPage>().btnDelete,
                form.btnUndo,
                form.btnUpdate,
                form.page<IndicesPage>().btnImport,
                form.btnExit,
                form.btnSave};
    }
    // Runs the event loop until the update has ended or the time is up, and returns false in the
    // latter case. An update whose dialog is still waiting for Close counts as running, so a test
    // must press the button first in that case.
    static bool waitClosed(TForm1& form, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return !form.updateRunning(); }, ms);
    }
    static size_t daysOf(FormFixture& f, const char* code)
    {
        return f.form().store().slots[size_t(f.slotOf(code))].days.size();
    }

  private Q_SLOTS:
    void initTestCase()
    {
        // The server is given a folder that is already filled, hence the order; the cleanup takes
        // the two down the other way round.
        m_master = std::make_unique<TempDir>();
        SmallMaster::write(m_master->path());
        m_server = std::make_unique<PricedServer>(m_master->path());
    }
    void cleanupTestCase()
    {
        m_server.reset();
        m_master.reset();
    }

    void updateBringsTheMarketsUpToDate()
    {
        auto f = windowBehind(*m_server);
        TForm1& form = f->form();
        // The click returns while the update is still under way, so the dialog and the disabled
        // commands can be checked before waitClosed lets it finish.
        QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
        ServerDialog* dialog = dialogOf(form);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Updating prices"));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->btnCancel->text(), QStringLiteral("&Cancel"));
        // A few pixels are allowed for rounding when the dialog is centred on the window.
        QVERIFY((dialog->frameGeometry().center() - form.frameGeometry().center()).manhattanLength() < 4);
        for (QWidget* w : updateCommands(form))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(form.updateRunning());
        QVERIFY(!form.close()); // closing is refused while it runs

        QVERIFY(waitClosed(form));
        QVERIFY(!dialogOf(form));
        // Both markets started three days short, so reaching the master's full number of days
        // means the missing three were fetched.
        QCOMPARE(daysOf(*f, "ALD"), SmallMaster::days().size());
        QCOMPARE(daysOf(*f, "CAL"), SmallMaster::days().size());
        QVERIFY(form.btnSave->isEnabled());
        // Combine and Delete are left out because they also depend on which shares are selected.
        // The casts give the list a single element type, since the widgets are of different
        // classes.
        for (QWidget* w :
             {static_cast<QWidget*>(form.page<IndicesPage>().lstMarkets), static_cast<QWidget*>(form.btnUndo),
              static_cast<QWidget*>(form.btnUpdate), static_cast<QWidget*>(form.btnExit),
              static_cast<QWidget*>(form.page<IndicesPage>().btnImport)})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(f->prompts().errors.empty());
    }

    void marketsWithNothingNewAreNamedAndTheDialogWaits()
    {
        auto f = windowBehind(*m_server, 0);
        f->clock().set({2026, 12, 14}); // Monday: the master's Friday close is all there is
        TForm1& form = f->form();
        QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
        ServerDialog* dialog = dialogOf(form);
        QVERIFY(dialog);
        // This waits for the dialog to stop running and not for waitClosed, which would time out:
        // with a message to read, the dialog stays open until the user closes it.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->running(); }, 20000));
        QCOMPARE(dialog->btnCancel->text(), QStringLiteral("&Close"));
        QCOMPARE(dialog->Memo1->toPlainText(), QStringLiteral("Closing prices for ALD, CAL are not yet available."));
        // The commands stay disabled while the finished dialog is open and come back once it has
        // closed.
        QVERIFY(!form.btnUpdate->isEnabled());
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        QVERIFY(waitClosed(form));
        QVERIFY(form.btnUpdate->isEnabled());
        QVERIFY(!form.btnSave->isEnabled());
    }

    void couldNotConnectWaitsForClose()
    {
        auto f = windowBehind(*m_server);
        TForm1& form = f->form();
        // Nothing listens on a port that was just found free, so the connection fails. The locator
        // address gets the same port, or the window could still find a working server through it.
        const std::string closed = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
        form.setPriceServerUrl(closed);
        form.setServerLocatorUrl(closed + "/source.htm");
        QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
        ServerDialog* dialog = dialogOf(form);
        QVERIFY(QTest::qWaitFor([&] { return !dialog->running(); }, 20000));
        QCOMPARE(dialog->Memo1->toPlainText(),
                 QStringLiteral("Could not connect to server. Please try again after checking your internet "
                                "connection and firewall."));
        dialog->close(); // the close box acts as the button does
        QVERIFY(waitClosed(form));
        QCOMPARE(daysOf(*f, "ALD"), SmallMaster::days().size() - 3);
    }

    void cancelOnASlowServerLeavesTheMarketsAsTheyWere()
    {
        // The share histories trickle in, so the download is sure to be under way when Cancel is
        // pressed. The server is declared before the window and so outlives it.
        PricedServer slow(m_master->path(), {"--fault", "share-history=drip:20"});
        auto f = windowBehind(slow);
        TForm1& form = f->form();
        // A copy and not a reference, since the comparison at the end needs the market as it was
        // before the update.
        const MarketSlot ald = form.store().slots[size_t(f->slotOf("ALD"))];
        QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
        ServerDialog* dialog = dialogOf(form);
        QVERIFY(QTest::qWaitFor(
            [&] { return dialog->Memo1->toPlainText() == QStringLiteral("Downloading ALD constituent prices"); },
            20000));
        // The short wait puts the click in the middle of a transfer and not at its very beginning.
        QTest::qWait(300);
        const auto pressed = std::chrono::steady_clock::now();
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        QVERIFY(waitClosed(form, 5000));
        // Cancel has to break off the running transfer. Waiting for the dripping download to end
        // would take longer than the two seconds allowed.
        QVERIFY(std::chrono::steady_clock::now() - pressed < std::chrono::seconds(2));
        const MarketSlot& now = form.store().slots[size_t(f->slotOf("ALD"))];
        QCOMPARE(now.days, ald.days);
        QVERIFY(now.series == ald.series);
        QVERIFY(!now.modified);
        QVERIFY(form.btnUpdate->isEnabled());
        QVERIFY(f->prompts().errors.empty());
    }

    void aWindowThatGoesDuringARunStopsIt()
    {
        PricedServer slow(m_master->path(), {"--fault", "share-history=drip:20"});
        auto f = windowBehind(slow);
        QTest::mouseClick(f->form().btnUpdate, Qt::LeftButton);
        ServerDialog* dialog = dialogOf(f->form());
        QVERIFY(QTest::qWaitFor(
            [&] { return dialog->Memo1->toPlainText() == QStringLiteral("Downloading ALD constituent prices"); },
            20000));
        const auto start = std::chrono::steady_clock::now();
        // Destroys the fixture and its window with the download still running. The destructor must
        // stop the run by itself, and the dialog pointer is not to be used after this line.
        f.reset();
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(3));
    }

    void fiftyCancelsNeverHangOrTearAMarket()
    {
        auto f = windowBehind(*m_server);
        TForm1& form = f->form();
        const MarketSlot ald = form.store().slots[size_t(f->slotOf("ALD"))];
        // The fixed seed gives the same series of delays on every run, so a failing round can be
        // repeated.
        std::mt19937 random(11);
        for (int i = 0; i < 50; ++i) {
            // Puts the shortened ALD back, so that each round has days to fetch even if the round
            // before ran to its end.
            form.store().installMarket(f->slotOf("ALD"), ald);
            QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
            ServerDialog* dialog = dialogOf(form);
            QVERIFY(dialog);
            QTest::qWait(std::uniform_int_distribution<int>(0, 200)(random));
            // A fast update may have finished and taken its dialog with it during the wait.
            // dialogOf is asked first, so that the old pointer is not followed in that case.
            if (dialogOf(form) && dialog->running())
                QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
            QVERIFY2(waitClosed(form, 20000), "the window waited for the update for ever");
            const MarketSlot& now = form.store().slots[size_t(f->slotOf("ALD"))];
            // A market is either untouched or complete: a round that ends between the two, with
            // one or two of the three missing days, fails here. The checks below catch series that
            // do not fit the days.
            QVERIFY(now.days == ald.days || now.days == SmallMaster::days());
            if (now.days == ald.days)
                QVERIFY(now.series == ald.series);
            for (const auto& s : now.series)
                QVERIFY(s.size() <= now.days.size());
        }
    }

    void showFundamentalsOpensTheSharesPage()
    {
        auto f = windowBehind(*m_server);
        TForm1& form = f->form();
        UrlRecorder recorder;
        // Addresses with this scheme now go to the recorder and no browser opens. The handler is
        // global to the program, so it is removed again before the recorder goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
        // C1 of CAL, a market with a group server.
        const QList<QListWidgetItem*> items = form.lstAllShares->findItems(QStringLiteral("C1"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        form.lstAllShares->setCurrentItem(items.front());
        // Setting the current item is not a click, so the window's click handler is called
        // directly to make C1 the current share.
        form.lstAllSharesClick(nullptr);
        QVERIFY(form.currentShare().selected);
        form.ShowFundamentals1->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(recorder.opened.size(), 1);
        const MarketStore& store = form.store();
        // The group servers are indexed by the market's key, not by its slot. The address is made
        // of that server, the path from the list's header and the share code.
        const int key = store.slots[size_t(f->slotOf("CAL"))].key;
        const std::string expected = "http://" + store.groupServers[size_t(key)] + store.header.fundamentalsPath + "C1";
        QCOMPARE(recorder.opened.front().toString().toStdString(), expected);
        QCOMPARE(form.ShowFundamentals1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    }

    void theAccountNumberIsMadeOnceAndKept()
    {
        FormFixture f;
        const std::string first = f.form().accountNumber();
        QVERIFY(!first.empty());
        QCOMPARE(f.form().accountNumber(), first);
        // The number is already in the settings while the window is open, so it does not depend on
        // an orderly close.
        QCOMPARE(FormFixture::settings()->value(QStringLiteral("account")).toString().toStdString(), first);
    }
};

} // namespace trendmill::test

using trendmill::test::UpdateTest;
// The macro is used outside the namespace with the plain class name, which is why the using
// declaration comes before it.
TRENDMILL_APP_TEST(UpdateTest)
#include "UpdateTest.moc"
