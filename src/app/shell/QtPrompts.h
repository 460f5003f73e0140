#pragma once

#include "common/Prompts.h"

#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace trendmill {

// The prompts of the running program: Qt message boxes, input boxes and file
// dialogs over the main window. Boxes carry the program's title; a box given a
// screen position opens with its top-left corner there when that lies over
// the main window, and otherwise at the nearest place over it. A question
// whose Yes destroys data has No as its default button.
//
// File dialogs open in the folder of the previous file dialog, the first one
// in the start folder (the data folder); a save dialog asks before replacing
// a file and adds the filter's extension to a name typed without one. While a
// busy cursor is shown, a box or dialog shows the normal pointer over itself.
class QtPrompts : public Prompts {
  public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    void setStartFolder(const QString& folder) { m_folder = folder; }

    void showError(const std::string& text) override;
    void showMessage(const std::string& text) override;
    Answer confirm(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos) override;
    Answer confirmDestructive(const std::string& text, Buttons buttons, BoxIcon icon,
                              std::optional<ScreenPos> pos) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override;
    std::vector<std::string> openFiles(const std::string& caption, const std::string& filter, bool multiple) override;
    std::optional<std::string> saveFile(const std::string& caption, const std::string& filter,
                                        const std::string& suggestedName) override;

  private:
    Answer ask(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos,
               QMessageBox::StandardButton defaultButton);

    QPointer<QWidget> m_parent;
    QString m_folder;
};

// Where a box of `box` size asked for at `wanted` goes so that it lies over
// `window` (as far as it fits).
QPoint placeOverWindow(const QRect& window, QSize box, QPoint wanted);

} // namespace trendmill
