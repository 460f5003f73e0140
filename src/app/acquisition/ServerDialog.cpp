/*
 * Shows the status and progress of a run and turns the user's wish to leave into a signal for the
 * owner. The button, Escape and the close box all lead to btnCancelClick, which emits
 * cancelRequested or closeRequested depending on m_running and closes nothing itself. The owner
 * ends the dialog with closeFinished, which sets m_closing so that closeEvent lets the close
 * through.
 */
#include "app/acquisition/ServerDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>

namespace trendmill {

namespace {
const QString kCancelCaption = QStringLiteral("&Cancel");
const QString kCloseCaption = QStringLiteral("&Close");
} // namespace

ServerDialog::ServerDialog(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ServerDialog"));
    // An accepted close deletes the dialog, so an owner needs a guarded pointer such as the
    // QPointer in PriceUpdate.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the button colour as its background and no frame, the read-only memo looks like a
    // label.
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Memo1->setPalette(pal);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    Memo1->document()->setDefaultTextOption(centred);
    Memo1->setPlainText(QStringLiteral("Attempting to contact server"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    btnCancel = new QPushButton(kCancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &ServerDialog::btnCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    setFixedSize(320, 150);

    // Centred on the main window.
    if (mainWindow) {
        const QRect frame = mainWindow->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void ServerDialog::showStatus(const QString& text)
{
    Memo1->setPlainText(text);
}

void ServerDialog::endWithMessage(const QString& text)
{
    m_running = false;
    btnCancel->setText(kCloseCaption);
    // The button may have been disabled during the run, and from here on it has to work as the way
    // out.
    btnCancel->setEnabled(true);
    Memo1->setPlainText(text);
}

void ServerDialog::closeFinished()
{
    m_running = false;
    // Set before close(), which delivers closeEvent at once; without the flag that event would be
    // ignored and turned into another button press.
    m_closing = true;
    close();
}

void ServerDialog::setProgressMax(int max)
{
    // A maximum of 0, also from a negative argument, makes Qt show a busy indicator, as the
    // minimum is 0 too.
    ProgressBar1->setMaximum(std::max(0, max));
}

void ServerDialog::setProgress(int position)
{
    // QProgressBar ignores a value outside its range. With a maximum of 100, position 130 becomes
    // 100 here instead of leaving the bar where it was.
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void ServerDialog::stepProgress()
{
    setProgress(ProgressBar1->value() + 1);
}

void ServerDialog::btnCancelClick()
{
    if (running())
        Q_EMIT cancelRequested();
    else
        Q_EMIT closeRequested();
}

void ServerDialog::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // The close box acts as the button does: a cancel while the run goes on,
    // else the owner finishes the run first. Both close the dialog later, when
    // this event is over.
    event->ignore();
    // btnCancelClick is called directly below and does not look at the button's state, so a
    // disabled button has to be respected here.
    if (running() && !btnCancel->isEnabled())
        return;
    QMetaObject::invokeMethod(
        this, [this] { btnCancelClick(); }, Qt::QueuedConnection);
}

void ServerDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape acts as the button does; it never just hides the dialog.
    if (event->key() == Qt::Key_Escape) {
        // click() does nothing on a disabled button, so Escape is held back then as well.
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace trendmill
