#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace trendmill {

// The server communication dialog of a price update: a small window that
// stays on top, centred on the main window, not modal, with the status text,
// the progress bar and one button ("&Cancel" while the run goes on, "&Close"
// once it has ended with a message). Closing it destroys it.
class ServerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ServerDialog(QWidget* mainWindow);

    // The status line replaces the text.
    void showStatus(const QString& text);
    // The run ended with a message: the button closes the dialog.
    void endWithMessage(const QString& text);
    bool running() const { return m_running; }
    // The run is over (ended, or cancelled and waited for): closes the dialog.
    void closeFinished();

    // The progress bar; positions beyond the maximum show a full bar.
    void setProgressMax(int max);
    void setProgress(int position);
    void stepProgress();

    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;

  Q_SIGNALS:
    // The button was pressed, or the window's close box, while the run goes on.
    void cancelRequested();
    // "&Close" was pressed (or the close box) after the run ended with a message.
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void btnCancelClick();

    bool m_running = true;
    bool m_closing = false;
};

} // namespace trendmill
