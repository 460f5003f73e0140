#pragma once

#include "common/Prompts.h"
#include "common/Worker.h"

namespace trendmill {

// The prompts a worker's job asks through: each question, message and dialog
// is handed to the owner's thread, where the owner's prompts (the window's)
// show it, and the job waits for the answer. Core functions that ask in the
// middle of their work can so run on a worker thread.
class WorkerPrompts : public Prompts {
  public:
    WorkerPrompts(Prompts& ownerPrompts, Worker::Context& worker) : m_prompts(ownerPrompts), m_worker(worker) {}

    void showError(const std::string& text) override;
    void showMessage(const std::string& text) override;
    void showWarning(const std::string& text) override;
    Answer confirm(const std::string& text, Buttons buttons, BoxIcon icon = BoxIcon::Question,
                   std::optional<ScreenPos> pos = std::nullopt) override;
    Answer confirmDestructive(const std::string& text, Buttons buttons, BoxIcon icon = BoxIcon::Question,
                              std::optional<ScreenPos> pos = std::nullopt) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override;
    std::vector<std::string> openFiles(const std::string& caption, const std::string& filter, bool multiple) override;
    std::optional<std::string> saveFile(const std::string& caption, const std::string& filter,
                                        const std::string& suggestedName) override;

  private:
    Prompts& m_prompts;
    Worker::Context& m_worker;
};

} // namespace trendmill
