/*
 * Stands in for the user in tests: each prompt is recorded first, then answered at once from a
 * queue the test filled beforehand. Errors, messages and warnings are only recorded. Tests fill
 * the queues before running the code, then inspect the recorded lists.
 */
#pragma once

#include "common/Prompts.h"

#include <deque>

namespace trendmill {

// A Prompts that records everything it is asked and answers from queues.
// When a queue is empty, confirmations answer `defaultAnswer`, input boxes and
// file dialogs are cancelled.
class ScriptedPrompts : public Prompts {
  public:
    struct Question {
        std::string text;
        Buttons buttons;
        std::optional<ScreenPos> pos;
        bool defaultNo = false; // asked as a destructive question: No is the default button
    };
    // A file dialog that was shown.
    struct FileDialog {
        std::string caption;
        std::string filter;
        std::string suggestedName; // empty for open dialogs
        bool multiple = false;
    };

    std::vector<std::string> errors;
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    std::vector<Question> questions;
    std::vector<std::string> inputCaptions;
    std::vector<FileDialog> fileDialogs;

    // Both kinds of confirmation draw from this one queue, so answers must be queued in the order
    // the questions will come.
    std::deque<Answer> answers;
    // A queued nullopt cancels one box while later entries still answer the following ones.
    std::deque<std::optional<std::string>> inputs;
    std::deque<std::vector<std::string>> openResults;
    std::deque<std::optional<std::string>> saveResults;
    Answer defaultAnswer = Answer::Yes;

    void showError(const std::string& text) override { errors.push_back(text); }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showWarning(const std::string& text) override { warnings.push_back(text); }

    Answer confirm(const std::string& text, Buttons buttons, BoxIcon, std::optional<ScreenPos> pos) override
    {
        // defaultNo is left out and so stays false, which tells this apart from a destructive
        // question.
        questions.push_back({text, buttons, pos});
        return nextAnswer();
    }

    Answer confirmDestructive(const std::string& text, Buttons buttons, BoxIcon, std::optional<ScreenPos> pos) override
    {
        questions.push_back({text, buttons, pos, true});
        return nextAnswer();
    }

    // With No queued and defaultAnswer at Yes, the first question gets No and the next gets Yes.
    // The answer is not checked against the buttons offered.
    Answer nextAnswer()
    {
        if (answers.empty())
            return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    std::optional<std::string> inputBox(const std::string& caption, const std::string&, const std::string&) override
    {
        // Recorded before the queue is looked at, so cancelled boxes are listed too.
        inputCaptions.push_back(caption);
        if (inputs.empty())
            return std::nullopt;
        auto v = inputs.front();
        inputs.pop_front();
        return v;
    }

    std::vector<std::string> openFiles(const std::string& caption, const std::string& filter, bool multiple) override
    {
        fileDialogs.push_back({caption, filter, {}, multiple});
        // An empty list means the dialog was cancelled.
        if (openResults.empty())
            return {};
        auto v = openResults.front();
        openResults.pop_front();
        return v;
    }

    std::optional<std::string> saveFile(const std::string& caption, const std::string& filter,
                                        const std::string& suggestedName) override
    {
        // The suggested name is only recorded; the result comes from the queue alone.
        fileDialogs.push_back({caption, filter, suggestedName, false});
        if (saveResults.empty())
            return std::nullopt;
        auto v = saveResults.front();
        saveResults.pop_front();
        return v;
    }
};

} // namespace trendmill
