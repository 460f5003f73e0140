#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trendmill {

// Answers of a confirmation box.
enum class Answer { Yes, No, Cancel };

// Which buttons a confirmation box offers.
enum class Buttons { YesNo, YesNoCancel };

// Icon of a confirmation box.
enum class BoxIcon { Question, Warning, Information, Error };

// An optional place on the screen where a box is shown (top-left corner).
struct ScreenPos {
    int x = 0;
    int y = 0;
};

// Every message box, question, input box and file dialog of the program goes
// through this interface. The window installs one that shows real dialogs;
// tests and command-line tools install scripted ones, so nothing ever blocks.
class Prompts {
  public:
    virtual ~Prompts() = default;

    // A failure: error icon, one OK button.
    virtual void showError(const std::string& text) = 0;

    // A plain message with an OK button.
    virtual void showMessage(const std::string& text) { showError(text); }

    // A warning: warning icon, one OK button.
    virtual void showWarning(const std::string& text) { showMessage(text); }

    virtual Answer confirm(const std::string& text, Buttons buttons, BoxIcon icon = BoxIcon::Question,
                           std::optional<ScreenPos> pos = std::nullopt) = 0;

    // A question whose Yes destroys data (deletes files): the same box with No
    // as its default button, so that Enter keeps the data.
    virtual Answer confirmDestructive(const std::string& text, Buttons buttons, BoxIcon icon = BoxIcon::Question,
                                      std::optional<ScreenPos> pos = std::nullopt)
    {
        return confirm(text, buttons, icon, pos);
    }

    // Input box: the typed text, or nothing when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                                const std::string& defaultText) = 0;

    // File dialogs: filter in the form "Label (*.ext);;Other (*.x)".
    virtual std::vector<std::string> openFiles(const std::string& caption, const std::string& filter,
                                               bool multiple) = 0;
    virtual std::optional<std::string> saveFile(const std::string& caption, const std::string& filter,
                                                const std::string& suggestedName) = 0;
};

} // namespace trendmill
