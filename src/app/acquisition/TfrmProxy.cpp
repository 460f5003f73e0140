/*
 * Lets the user edit the stored proxy settings in a window laid out by fixed coordinates. The
 * constructor builds and connects the controls, then FormCreate fills them from a
 * ProxySettingsStore. The two tick boxes decide which fields are enabled and how tall the window
 * is. OK sends the entries through checkProxyForm and writes them only if that finds no error;
 * Cancel closes without writing.
 */
#include "app/acquisition/TfrmProxy.h"

#include "app/acquisition/ProxySettingsStore.h"
#include "app/shell/HelpSystem.h"
#include "common/Prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace trendmill {

namespace {

constexpr int kWidth = 300;

// Returns the widget with its own type, so that creating, naming and placing it fit in one
// assignment. Coordinates are relative to the parent, which for the username and password controls
// is the group box.
template <typename W> W* place(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

} // namespace

TfrmProxy::TfrmProxy(Prompts& prompts, HelpSystem* help, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_help(help)
{
    setObjectName(QStringLiteral("frmProxy"));
    setWindowTitle(QStringLiteral("Proxy Server Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    chkUseProxy = place(new QCheckBox(QStringLiteral("Use proxy server"), this), "chkUseProxy", 8, 8, 130, 17);
    chkAuthorization =
        place(new QCheckBox(QStringLiteral("With authorization"), this), "chkAuthorization", 150, 8, 140, 17);
    lblAddress = place(new QLabel(QStringLiteral("Address:"), this), "lblAddress", 8, 40, 60, 13);
    edtAddress = place(new QLineEdit(this), "edtAddress", 70, 36, 220, 21);
    lblPort = place(new QLabel(QStringLiteral("Port:"), this), "lblPort", 8, 72, 60, 13);
    edtPort = place(new QLineEdit(this), "edtPort", 70, 68, 60, 21);
    grpAuthorization =
        place(new QGroupBox(QStringLiteral("Authorization"), this), "grpAuthorization", 8, 100, kWidth - 16, 105);
    lblUsername = place(new QLabel(QStringLiteral("Username:"), grpAuthorization), "lblUsername", 10, 28, 60, 13);
    edtUsername = place(new QLineEdit(grpAuthorization), "edtUsername", 80, 24, 190, 21);
    lblPassword = place(new QLabel(QStringLiteral("Password:"), grpAuthorization), "lblPassword", 10, 64, 60, 13);
    edtPassword = place(new QLineEdit(grpAuthorization), "edtPassword", 80, 60, 190, 21);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The buttons start at the height for a form without authorization; chkAuthorizationClick
    // moves them when the group appears.
    btnOK = place(new QPushButton(QStringLiteral("&OK"), this), "btnOK", 52, kButtonsTopWithout, 75, 25);
    btnCancel = place(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel", 133, kButtonsTopWithout, 75, 25);
    btnHelp = place(new QPushButton(QStringLiteral("&Help"), this), "btnHelp", 214, kButtonsTopWithout, 75, 25);
    btnOK->setDefault(true);

    // A tick changed by the program acts as a click does.
    connect(chkUseProxy, &QCheckBox::toggled, this, [this] { chkUseProxyClick(); });
    connect(chkAuthorization, &QCheckBox::toggled, this, [this] { chkAuthorizationClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });

    // Runs after the connections, so the ticks it sets already go through the handlers.
    FormCreate();
}

void TfrmProxy::FormCreate()
{
    const ProxySettingsStore stored;
    if (stored.keyExists() && stored.hasOptions()) {
        // If the options cannot be read, the other stored values are left out too and the form
        // stays blank.
        if (const std::optional<uint32_t> options = stored.options()) {
            const ProxyOptions o = decodeProxyOptions(*options);
            chkUseProxy->setChecked(o.useProxy);
            chkAuthorization->setChecked(o.authorise);
            edtPort->setText(QString::number(o.port));
            // A stored text of the wrong type shows as an empty field.
            edtAddress->setText(QString::fromStdString(stored.address().value_or(std::string())));
            edtUsername->setText(QString::fromStdString(stored.username().value_or(std::string())));
            std::string password = stored.password().value_or(std::string());
            edtPassword->setText(QString::fromStdString(password));
            std::fill(password.begin(), password.end(), '\0');
        }
    }
    // A tick that keeps its state sends no toggled signal, so both handlers are called once to set
    // the first layout. If the stored options say authorise without useProxy, the first call takes
    // the authorization tick away again.
    chkUseProxyClick();
    chkAuthorizationClick();
}

void TfrmProxy::chkUseProxyClick()
{
    const bool use = chkUseProxy->isChecked();
    // Removing this tick fires chkAuthorizationClick, which hides the group and shrinks the
    // window. That is why the username and password fields are missing from the list below.
    if (!use)
        chkAuthorization->setChecked(false);
    for (QWidget* w :
         {static_cast<QWidget*>(chkAuthorization), static_cast<QWidget*>(lblAddress), static_cast<QWidget*>(edtAddress),
          static_cast<QWidget*>(lblPort), static_cast<QWidget*>(edtPort)})
        w->setEnabled(use);
}

void TfrmProxy::chkAuthorizationClick()
{
    const bool auth = chkAuthorization->isChecked();
    grpAuthorization->setVisible(auth);
    // Both layouts leave 63 pixels from the top of the buttons to the bottom of the window: 279 -
    // 216 with the group and 179 - 116 without it.
    const int top = auth ? kButtonsTopWithAuthorization : kButtonsTopWithout;
    for (QPushButton* b : {btnOK, btnCancel, btnHelp})
        b->move(b->x(), top);
    setFixedSize(kWidth, auth ? kHeightWithAuthorization : kHeightWithout);
}

void TfrmProxy::btnOKClick()
{
    const std::string password = edtPassword->text().toStdString();
    const ProxyFormCheck check =
        checkProxyForm(chkUseProxy->isChecked(), chkAuthorization->isChecked(), edtPort->text().toStdString(),
                       edtUsername->text().toStdString(), password);
    // After an error the dialog stays open with the entries as typed.
    if (!check.ok()) {
        m_prompts.showError(check.error);
        return;
    }
    // Address, username and password are written even when the proxy is switched off, so they are
    // back in the form when it is next opened.
    ProxySettingsStore stored;
    stored.write(edtAddress->text().toStdString(), check.options, edtUsername->text().toStdString(), password);
    // Has to come last, because closing also sets off the deletion of the dialog.
    close();
}

void TfrmProxy::btnCancelClick()
{
    close();
}

void TfrmProxy::btnHelpClick()
{
    // Without a help system the button does nothing.
    if (m_help)
        m_help->showTopic(kHelpContext);
}

} // namespace trendmill
