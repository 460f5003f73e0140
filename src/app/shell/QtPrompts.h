#pragma once

#include "common/Prompts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace trendmill {

// The prompts of the running program: Qt message boxes, input boxes and file
// dialogs over the main window. Boxes carry the program's title; a box given a
// screen position opens with its top-left corner there.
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
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override;
    std::vector<std::string> openFiles(const std::string& caption, const std::string& filter, bool multiple) override;
    std::optional<std::string> saveFile(const std::string& caption, const std::string& filter,
                                        const std::string& suggestedName) override;

  private:
    QPointer<QWidget> m_parent;
    QString m_folder;
};

} // namespace trendmill
