/*
 * Answers the Prompts calls with modal Qt boxes and dialogs, each of which blocks until the user
 * closes it. Every call holds a NormalCursor meanwhile and converts its texts between std::string
 * and QString. Both confirm variants go through ask and differ only in the default button. The
 * file dialogs share m_folder: they open there and update it after a choice, so a cancelled dialog
 * leaves it as it was.
 */
#include "app/shell/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

namespace trendmill {

namespace {

const QString kTitle = QStringLiteral("Trendmill");

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

QMessageBox::Icon iconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// While a box is open over a busy cursor, the pointer over it is the normal one.
class NormalCursor {
  public:
    NormalCursor() : m_on(QApplication::overrideCursor() != nullptr)
    {
        // Qt keeps override cursors on a stack. The arrow goes on top of the busy cursor and the
        // destructor pops it again; m_on makes sure that nothing is popped when nothing was
        // pushed.
        if (m_on)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time.
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

  private:
    bool m_on;
};

// The extension of the filter's first pattern ("csv" for "Prices (*.csv)"), or "".
QString firstExtension(const QString& filter)
{
    // "Text (*.txt *.log)" gives "txt"; "All files (*.*)" gives "", because the character after
    // the dot is not a letter or digit.
    const int star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return {};
    QString ext;
    for (int i = star + 2; i < filter.size(); ++i) {
        const QChar c = filter[i];
        if (!c.isLetterOrNumber())
            break;
        ext += c;
    }
    return ext;
}

} // namespace

void QtPrompts::showError(const std::string& text)
{
    const NormalCursor pointer;
    QMessageBox box(QMessageBox::Critical, kTitle, q(text), QMessageBox::Ok, m_parent);
    box.exec();
}

void QtPrompts::showMessage(const std::string& text)
{
    const NormalCursor pointer;
    QMessageBox box(QMessageBox::Information, kTitle, q(text), QMessageBox::Ok, m_parent);
    box.exec();
}

// QRect::right() is left + width - 1, hence the + 1. In a window from 100 with width 800, a box
// 300 wide may start at 600 at most, so a wanted 750 becomes 600. For a box larger than the
// window, std::max lifts the upper limit to the window's edge, which keeps the limits in the order
// std::clamp requires and aligns the box with the top left.
QPoint placeOverWindow(const QRect& window, QSize box, QPoint wanted)
{
    // The box keeps the place asked for as long as it lies over the window;
    // otherwise it moves to the nearest place that does.
    const int x = std::clamp(wanted.x(), window.left(), std::max(window.left(), window.right() + 1 - box.width()));
    const int y = std::clamp(wanted.y(), window.top(), std::max(window.top(), window.bottom() + 1 - box.height()));
    return {x, y};
}

Answer QtPrompts::confirm(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos)
{
    return ask(text, buttons, icon, pos, QMessageBox::Yes);
}

Answer QtPrompts::confirmDestructive(const std::string& text, Buttons buttons, BoxIcon icon,
                                     std::optional<ScreenPos> pos)
{
    return ask(text, buttons, icon, pos, QMessageBox::No);
}

Answer QtPrompts::ask(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos,
                      QMessageBox::StandardButton defaultButton)
{
    const NormalCursor pointer;
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set |= QMessageBox::Cancel;
    QMessageBox box(iconOf(icon), kTitle, q(text), set, m_parent);
    box.setDefaultButton(defaultButton);
    // Escape or closing the box counts as Cancel when that is offered, and otherwise as No, never
    // as Yes.
    box.setEscapeButton(buttons == Buttons::YesNoCancel ? QMessageBox::Cancel : QMessageBox::No);
    // The box is sized before exec shows it, since the placement needs its size.
    if (pos) {
        // A box given a place opens there, over the main window.
        box.adjustSize();
        QPoint at(pos->x, pos->y);
        // Without a visible parent window there is nothing to keep the box over, and it goes
        // exactly where asked.
        if (m_parent && m_parent->window()->isVisible()) {
            // The box's own frame is not known before it is shown: the window's stands in for it.
            const QWidget* window = m_parent->window();
            const QSize frame = window->frameGeometry().size() - window->size();
            at = placeOverWindow(window->frameGeometry(), box.size() + frame, at);
        }
        box.move(at);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // A caller that offered only Yes and No never gets Cancel back.
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<std::string> QtPrompts::inputBox(const std::string& caption, const std::string& prompt,
                                               const std::string& defaultText)
{
    const NormalCursor pointer;
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, q(caption), q(prompt), QLineEdit::Normal, q(defaultText), &ok);
    // ok tells a cancelled box from an accepted empty text, which is returned as "".
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

std::vector<std::string> QtPrompts::openFiles(const std::string& caption, const std::string& filter, bool multiple)
{
    const NormalCursor pointer;
    QStringList chosen;
    if (multiple) {
        chosen = QFileDialog::getOpenFileNames(m_parent, q(caption), m_folder, q(filter));
    } else {
        const QString f = QFileDialog::getOpenFileName(m_parent, q(caption), m_folder, q(filter));
        // A cancelled dialog gives an empty string; leaving it out makes both branches return an
        // empty list on cancel.
        if (!f.isEmpty())
            chosen.push_back(f);
    }
    std::vector<std::string> result;
    for (const QString& f : chosen)
        result.push_back(f.toStdString());
    if (!chosen.isEmpty())
        m_folder = QFileInfo(chosen.front()).absolutePath();
    return result;
}

std::optional<std::string> QtPrompts::saveFile(const std::string& caption, const std::string& filter,
                                               const std::string& suggestedName)
{
    const NormalCursor pointer;
    QFileDialog dialog(m_parent, q(caption), m_folder, q(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing an existing file is confirmed by the dialog (its default).
    const QString ext = firstExtension(q(filter));
    // A filter without a plain extension leaves the typed name as it is.
    if (!ext.isEmpty())
        dialog.setDefaultSuffix(ext);
    if (!suggestedName.empty())
        dialog.selectFile(q(suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString f = dialog.selectedFiles().front();
    if (f.isEmpty())
        return std::nullopt;
    // Reached only after a file was accepted.
    m_folder = QFileInfo(f).absolutePath();
    return f.toStdString();
}

} // namespace trendmill
