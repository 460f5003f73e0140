#include "app/shell/QtPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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

} // namespace

void QtPrompts::showError(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, kTitle, q(text), QMessageBox::Ok, m_parent);
    box.exec();
}

void QtPrompts::showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, kTitle, q(text), QMessageBox::Ok, m_parent);
    box.exec();
}

Answer QtPrompts::confirm(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos)
{
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set |= QMessageBox::Cancel;
    QMessageBox box(iconOf(icon), kTitle, q(text), set, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(buttons == Buttons::YesNoCancel ? QMessageBox::Cancel : QMessageBox::No);
    if (pos)
        box.move(pos->x, pos->y);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<std::string> QtPrompts::inputBox(const std::string& caption, const std::string& prompt,
                                               const std::string& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, q(caption), q(prompt), QLineEdit::Normal, q(defaultText), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

std::vector<std::string> QtPrompts::openFiles(const std::string& caption, const std::string& filter, bool multiple)
{
    std::vector<std::string> result;
    if (multiple) {
        for (const QString& f : QFileDialog::getOpenFileNames(m_parent, q(caption), QString(), q(filter)))
            result.push_back(f.toStdString());
    } else {
        const QString f = QFileDialog::getOpenFileName(m_parent, q(caption), QString(), q(filter));
        if (!f.isEmpty())
            result.push_back(f.toStdString());
    }
    return result;
}

std::optional<std::string> QtPrompts::saveFile(const std::string& caption, const std::string& filter,
                                               const std::string& suggestedName)
{
    const QString f = QFileDialog::getSaveFileName(m_parent, q(caption), q(suggestedName), q(filter));
    if (f.isEmpty())
        return std::nullopt;
    return f.toStdString();
}

} // namespace trendmill
