#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trendmill {

class HelpSystem;
class Prompts;

// The proxy settings dialog "Proxy Server Settings": a small non-modal window
// that reads the stored settings when it is made and writes them on OK.
// Closing it in any way destroys it.
class TfrmProxy : public QDialog {
    Q_OBJECT
  public:
    // Height of the window and top of its buttons, with and without the authorisation group.
    static constexpr int kHeightWithAuthorization = 279;
    static constexpr int kHeightWithout = 179;
    static constexpr int kButtonsTopWithAuthorization = 216;
    static constexpr int kButtonsTopWithout = 116;
    static constexpr int kHelpContext = 800;

    TfrmProxy(Prompts& prompts, HelpSystem* help, QWidget* parent = nullptr);

    // Rule handlers, as the controls call them.
    void chkUseProxyClick();
    void chkAuthorizationClick();
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

    QCheckBox* chkUseProxy = nullptr;
    QCheckBox* chkAuthorization = nullptr;
    QLabel* lblAddress = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPort = nullptr;
    QGroupBox* grpAuthorization = nullptr;
    QLabel* lblUsername = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

  private:
    void FormCreate();

    Prompts& m_prompts;
    HelpSystem* m_help;
};

} // namespace trendmill
