/*
 * Drives the proxy settings dialog from the main form's Help button through to what OK stores,
 * then checks that downloads obey the stored values. The dialog tests open it with openDialog,
 * work its widgets, and read the result back through QSettings or ProxySettingsStore. Both reach
 * the same stored settings, which are the state all the tests share. A new FormFixture is expected
 * to start with them empty, so build the fixture first and write settings after it. Options packs
 * three values into one number: 1 for use, 2 for authorisation, and the port times 4.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/acquisition/HttpClients.h"
#include "app/acquisition/ProxySettingsStore.h"
#include "app/acquisition/TfrmProxy.h"
#include "app/shell/HelpSystem.h"
#include "support/PricedServer.h"
#include "support/SmallMaster.h"
#include "support/StartedProgram.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <fstream>
#include <sys/stat.h>

using namespace trendmill;
using namespace trendmill::test;

namespace {

FormFixture::Options noSample()
{
    FormFixture::Options o;
    // Without the sample folder the start-up reports a missing markets list, so a test that
    // compares error messages has to clear them first.
    o.sampleData = false;
    return o;
}

// Opens the dialog as the user does: the left button goes down on Help with Alt held.
TfrmProxy* openDialog(FormFixture& f)
{
    QTest::mousePress(f.form().btnHelp, Qt::LeftButton, Qt::AltModifier);
    QTest::mouseRelease(f.form().btnHelp, Qt::LeftButton, Qt::AltModifier);
    // The dialog is looked up as a child of the main form. The last match is taken because the
    // newest child comes last, which matters when a test opens the dialog a second time. The
    // result is null when none opened.
    const QList<TfrmProxy*> open = f.form().findChildren<TfrmProxy*>(QStringLiteral("frmProxy"));
    return open.isEmpty() ? nullptr : open.last();
}

void closeAndDelete()
{
    // Carries out pending deleteLater calls for every object now. Without it they would wait for
    // an event loop to regain control, and a QPointer to a closed dialog would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QSettings proxySettings()
{
    // QSettings cannot be copied; returning the temporary directly works because it is built in
    // the caller's place. Objects for the same two names share their data within the process, so a
    // new one sees what the dialog has just set.
    return QSettings(QStringLiteral("Brackfern"), QStringLiteral("Proxy"));
}

// Fills the dialog's boxes and presses OK; true when the dialog closed.
bool submit(TfrmProxy* d, bool use, bool auth, const QString& port, const QString& user = {}, const QString& pass = {})
{
    // The pointer turns null when the dialog is destroyed. That tells an accepted OK, which closes
    // and deletes the dialog, from a refused one, which leaves it open.
    QPointer<TfrmProxy> alive(d);
    // The use box is set before the authorisation box because unticking the first also unticks the
    // second.
    d->chkUseProxy->setChecked(use);
    d->chkAuthorization->setChecked(auth);
    d->edtAddress->setText(QStringLiteral("127.0.0.1"));
    d->edtPort->setText(port);
    d->edtUsername->setText(user);
    d->edtPassword->setText(pass);
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    closeAndDelete();
    return alive.isNull();
}

// Debian's tinyproxy on a free loopback port, with basic authorisation.
class Tinyproxy {
  public:
    Tinyproxy(const std::string& user, const std::string& password)
    {
        // Another process can take the free port before tinyproxy binds it, so up to three tries
        // are made, each with a new port and a rewritten configuration. If all fail, m_process
        // stays null and running() returns false.
        for (int attempt = 0; attempt < 3 && !m_process; ++attempt) {
            m_port = freeLoopbackPort();
            const std::filesystem::path conf = m_dir / "tinyproxy.conf";
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before tinyproxy reads it.
            std::ofstream(conf) << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                                << "LogLevel Info\nAllow 127.0.0.1\nDisableViaHeader Yes\n"
                                << "BasicAuth " << user << " " << password << "\n";
            // The -d option keeps tinyproxy in the foreground, so it stays the started process and
            // its log can be read from there.
            auto p = std::make_unique<StartedProgram>("tinyproxy", std::vector<std::string>{"-d", "-c", conf.string()});
            // Waiting for this log line means the port accepts connections before the first
            // request is sent.
            if (p->waitForLine("listening on fd", std::chrono::seconds(10)))
                m_process = std::move(p);
        }
    }
    bool running() const { return m_process != nullptr; }
    int port() const { return m_port; }
    // How many requests for `url` the proxy has passed on.
    int requestsFor(const std::string& url) const
    {
        // A client sends a proxy the whole URL in its request line, so the log holds "GET "
        // followed by the full address. A longer URL that begins with the same text is counted
        // too. Call this only when running() is true, since it dereferences m_process.
        const std::string out = m_process->output();
        int n = 0;
        for (size_t at = out.find("GET " + url); at != std::string::npos; at = out.find("GET " + url, at + 1))
            ++n;
        return n;
    }

  private:
    // Declared before m_process and so destroyed after it: the folder with the configuration
    // outlasts the program object that uses it.
    TempDir m_dir;
    std::unique_ptr<StartedProgram> m_process;
    int m_port = -1;
};

} // namespace

class ProxyTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void altPressOnHelpOpensTheDialog();
    void ticksEnableControlsAndResizeTheWindow();
    void okChecksThePortAndTheCredentials();
    void okStoresTheSettingsWithTheProtectedPassword();
    void plainStringPasswordIsUsedAndProtectedOnTheNextOk();
    void cancelWritesNothingAndHelpShowsItsTopic();
    void downloadsGoThroughTheStoredProxy();
};

void ProxyTest::altPressOnHelpOpensTheDialog()
{
    FormFixture f(noSample());
    // A plain click on the same button must not open the dialog; only the press with Alt does.
    QTest::mouseClick(f.form().btnHelp, Qt::LeftButton);
    QVERIFY(f.form().findChildren<TfrmProxy*>().isEmpty());
    TfrmProxy* d = openDialog(f);
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QVERIFY(!d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Proxy Server Settings"));
    // Nothing stored yet: every box empty and unticked.
    QVERIFY(!d->chkUseProxy->isChecked());
    QVERIFY(!d->chkAuthorization->isChecked());
    QVERIFY(d->edtAddress->text().isEmpty() && d->edtPort->text().isEmpty());
    QCOMPARE(d->edtPassword->echoMode(), QLineEdit::Password);
    for (const char* name :
         {"chkUseProxy", "chkAuthorization", "lblAddress", "edtAddress", "lblPort", "edtPort", "grpAuthorization",
          "lblUsername", "edtUsername", "lblPassword", "edtPassword", "btnOK", "btnCancel", "btnHelp"})
        QVERIFY2(d->findChild<QWidget*>(QString::fromLatin1(name)), name);
    QCOMPARE(d->btnOK->text(), QStringLiteral("&OK"));
    QCOMPARE(d->btnCancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(d->btnHelp->text(), QStringLiteral("&Help"));
    // Closing destroys it.
    QPointer<TfrmProxy> alive(d);
    d->close();
    closeAndDelete();
    QVERIFY(alive.isNull());
}

void ProxyTest::ticksEnableControlsAndResizeTheWindow()
{
    FormFixture f(noSample());
    TfrmProxy* d = openDialog(f);
    QVERIFY(d);
    // A failing QCOMPARE in this lambda marks the test as failed but returns only from the lambda,
    // so the later clicks still run.
    auto check = [d](bool use, bool auth) {
        QCOMPARE(d->chkUseProxy->isChecked(), use);
        QCOMPARE(d->chkAuthorization->isChecked(), auth);
        // The casts give the list one element type; a braced list of different pointer types would
        // not compile here.
        for (QWidget* w : {static_cast<QWidget*>(d->chkAuthorization), static_cast<QWidget*>(d->lblAddress),
                           static_cast<QWidget*>(d->edtAddress), static_cast<QWidget*>(d->lblPort),
                           static_cast<QWidget*>(d->edtPort)})
            QCOMPARE(w->isEnabled(), use);
        QCOMPARE(d->grpAuthorization->isVisible(), auth);
        // Showing the authorisation group adds 100 to the height, 179 to 279, and moves the
        // buttons down by the same 100, from 116 to 216.
        QCOMPARE(d->height(), auth ? 279 : 179);
        for (QPushButton* b : {d->btnOK, d->btnCancel, d->btnHelp})
            QCOMPARE(b->y(), auth ? 216 : 116);
    };
    check(false, false);
    QTest::mouseClick(d->chkUseProxy, Qt::LeftButton);
    check(true, false);
    QTest::mouseClick(d->chkAuthorization, Qt::LeftButton);
    check(true, true);
    QTest::mouseClick(d->chkAuthorization, Qt::LeftButton);
    check(true, false);
    // Ticked again so that the next click has a ticked authorisation box to clear.
    QTest::mouseClick(d->chkAuthorization, Qt::LeftButton);
    // Unticking "Use proxy server" unticks "With authorization" too.
    QTest::mouseClick(d->chkUseProxy, Qt::LeftButton);
    check(false, false);
}

void ProxyTest::okChecksThePortAndTheCredentials()
{
    struct Case {
        bool use, auth;
        const char *port, *user, *pass;
        const char* error; // empty: the dialog closes and writes
        int options;
    };
    // The accepted row with port 8080 and both boxes ticked stores 3 + 32320 = 32323. The last two
    // rows show that the port is not checked while the proxy is off: "80a" is stored as port 0,
    // and 65536 goes in as 262144.
    const Case cases[] = {
        {true, false, "65535", "", "", "", 1 + 4 * 65535},
        {true, false, "65536", "", "", "Invalid port number.", 0},
        {true, false, "-1", "", "", "Invalid port number.", 0},
        {true, false, "80a", "", "", "Invalid port number.", 0},
        {true, false, "", "", "", "Invalid port number.", 0},
        {true, true, "8080", "", "", "Username missing.", 0},
        {true, true, "8080", "ann", "", "Password missing.", 0},
        {true, true, "8080", "ann", "pw", "", 3 + 4 * 8080},
        {false, false, "80a", "", "", "", 0},
        {false, false, "65536", "", "", "", 4 * 65536},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so that an accepted row's settings do not reach the next
        // one. The check for no stored keys depends on this.
        FormFixture f(noSample());
        TfrmProxy* d = openDialog(f);
        QVERIFY(d);
        f.prompts().errors.clear(); // the start-up's message about the missing markets list
        const bool closed = submit(d, c.use, c.auth, QString::fromLatin1(c.port), QString::fromLatin1(c.user),
                                   QString::fromLatin1(c.pass));
        const std::string expected = c.error;
        QCOMPARE(closed, expected.empty());
        QSettings stored = proxySettings();
        if (expected.empty()) {
            QVERIFY(f.prompts().errors.empty());
            QCOMPARE(stored.value(QStringLiteral("Options")).toInt(), c.options);
        } else {
            QCOMPARE(f.prompts().errors, std::vector<std::string>{expected});
            QVERIFY2(stored.allKeys().isEmpty(), c.port);
        }
    }
}

void ProxyTest::okStoresTheSettingsWithTheProtectedPassword()
{
    FormFixture f(noSample());
    QVERIFY(submit(openDialog(f), true, true, QStringLiteral("8080"), QStringLiteral("ann"), QStringLiteral("s3cret")));
    QSettings stored = proxySettings();
    QCOMPARE(stored.value(QStringLiteral("Options")).toInt(), 3 + 4 * 8080);
    QCOMPARE(stored.value(QStringLiteral("Address")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(stored.value(QStringLiteral("Username")).toString(), QStringLiteral("ann"));
    // The stored type tells the two forms of password apart: a byte array is protected, while a
    // string is taken as plain text.
    QCOMPARE(stored.value(QStringLiteral("Password")).typeId(), int(QMetaType::QByteArray));
    // The password is nowhere in the settings file; its key file is the user's alone.
    std::ifstream file(stored.fileName().toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty or missing file would pass the search below without proving anything.
    QVERIFY(!text.empty());
    QVERIFY(text.find("s3cret") == std::string::npos);
    struct stat st {};
    QCOMPARE(::stat(ProxySettingsStore().keyFile().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    QCOMPARE(int(st.st_mode & 0777), 0600);

    // Opening the dialog again shows what was stored; unticking "Use proxy
    // server" keeps the address, user name and password stored.
    TfrmProxy* d = openDialog(f);
    QVERIFY(d->chkUseProxy->isChecked() && d->chkAuthorization->isChecked());
    QCOMPARE(d->edtPort->text(), QStringLiteral("8080"));
    QCOMPARE(d->edtUsername->text(), QStringLiteral("ann"));
    QCOMPARE(d->edtPassword->text(), QStringLiteral("s3cret"));
    QTest::mouseClick(d->chkUseProxy, Qt::LeftButton);
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    closeAndDelete();
    const ProxySettingsStore after;
    // Unticking use cleared the authorisation bit as well, so 32323 becomes 32320 and only the
    // port is left in the number.
    QCOMPARE(after.options().value(), uint32_t(4 * 8080));
    QCOMPARE(after.username().value(), std::string("ann"));
    QCOMPARE(after.password().value(), std::string("s3cret"));
}

void ProxyTest::plainStringPasswordIsUsedAndProtectedOnTheNextOk()
{
    FormFixture f(noSample());
    {
        // The inner block destroys this object, which writes its values out, before the store
        // reads them.
        QSettings s = proxySettings();
        // 3 + 12512 = 12515: proxy on, authorisation on, port 3128.
        s.setValue(QStringLiteral("Options"), 3 + 4 * 3128);
        s.setValue(QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Username"), QStringLiteral("bob"));
        s.setValue(QStringLiteral("Password"), QStringLiteral("plain pw"));
    }
    QCOMPARE(ProxySettingsStore().password().value(), std::string("plain pw"));
    TfrmProxy* d = openDialog(f);
    QCOMPARE(d->edtPassword->text(), QStringLiteral("plain pw"));
    // OK is pressed with nothing edited, so the stored password changes its type but not its text.
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    closeAndDelete();
    QCOMPARE(proxySettings().value(QStringLiteral("Password")).typeId(), int(QMetaType::QByteArray));
    QCOMPARE(ProxySettingsStore().password().value(), std::string("plain pw"));
}

void ProxyTest::cancelWritesNothingAndHelpShowsItsTopic()
{
    FormFixture f(noSample());
    TfrmProxy* d = openDialog(f);
    QTest::mouseClick(d->btnHelp, Qt::LeftButton);
    QCOMPARE(shownTopic(f.form()), QStringLiteral("ctx800.html"));
    QVERIFY(d->isVisible());
    // The boxes now hold a choice that OK would accept, so finding no keys afterwards shows that
    // Cancel discarded it.
    d->chkUseProxy->setChecked(true);
    d->edtPort->setText(QStringLiteral("8080"));
    QPointer<TfrmProxy> alive(d);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    closeAndDelete();
    QVERIFY(alive.isNull());
    QVERIFY(proxySettings().allKeys().isEmpty());
}

void ProxyTest::downloadsGoThroughTheStoredProxy()
{
    FormFixture f(noSample());
    Tinyproxy proxy("ann", "s3cret");
    // Has to come before the first requestsFor(), which needs a running process.
    QVERIFY2(proxy.running(), "tinyproxy did not start");
    TempDir master;
    SmallMaster::write(master.path());
    PricedServer server(master.path());
    const std::string url = server.url("/source.htm");
    const uint32_t port = uint32_t(proxy.port());

    // Through the proxy with the stored settings.
    ProxySettingsStore().write("127.0.0.1", 3 + 4 * port, "ann", "s3cret");
    // A new client is made after each change of the settings, so no result rests on a client that
    // was built with older ones.
    HttpResponse r = makeHttpClient()->get(url);
    QVERIFY2(r.ok(), r.error.c_str());
    // The expected body is the server's own host and port, so the answer came from behind the
    // proxy and is not a page of the proxy itself.
    QCOMPARE(r.body, server.hostPort());
    QVERIFY(proxy.requestsFor(url) >= 1);

    // A wrong password: the proxy refuses, and the message does not hold the password.
    ProxySettingsStore().write("127.0.0.1", 3 + 4 * port, "ann", "wrong-pw");
    r = makeHttpClient()->get(url);
    QVERIFY(!r.ok() && !r.closed());
    QVERIFY(r.error.find("wrong-pw") == std::string::npos);

    // "Use proxy server" unticked: straight to the server.
    ProxySettingsStore().write("127.0.0.1", 2 + 4 * port, "ann", "s3cret");
    // The 2 in Options leaves the use bit off while the authorisation bit, port and credentials
    // stay set, so the use bit alone decides the route. Both counts are taken before the request
    // because they include the earlier ones.
    const size_t served = server.targets().size();
    const int proxied = proxy.requestsFor(url);
    r = makeHttpClient()->get(url);
    QVERIFY2(r.ok(), r.error.c_str());
    QCOMPARE(proxy.requestsFor(url), proxied);
    // The server logs a request once its answer is sent.
    QTRY_COMPARE_WITH_TIMEOUT(server.targets().size(), served + 1, 5000);
}

TRENDMILL_APP_TEST(ProxyTest)
#include "ProxyTest.moc"
