/*
 * Forwards prompts from a job to the owner's prompts by way of handOver. Each call blocks the job
 * until the owner has shown the prompt, so the lambdas can capture arguments and local results by
 * reference. What the owner's prompt throws comes out of the call on the job's thread.
 */
#include "common/WorkerPrompts.h"

namespace trendmill {

void WorkerPrompts::showError(const std::string& text)
{
    m_worker.handOver([&] { m_prompts.showError(text); });
}

void WorkerPrompts::showMessage(const std::string& text)
{
    m_worker.handOver([&] { m_prompts.showMessage(text); });
}

void WorkerPrompts::showWarning(const std::string& text)
{
    m_worker.handOver([&] { m_prompts.showWarning(text); });
}

Answer WorkerPrompts::confirm(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos)
{
    // A starting value that the lambda overwrites; handOver returns normally only after that
    // assignment, so the job reads the owner's answer.
    Answer answer = Answer::Cancel;
    m_worker.handOver([&] { answer = m_prompts.confirm(text, buttons, icon, pos); });
    return answer;
}

Answer WorkerPrompts::confirmDestructive(const std::string& text, Buttons buttons, BoxIcon icon,
                                         std::optional<ScreenPos> pos)
{
    Answer answer = Answer::Cancel;
    // Takes the same route as confirm but calls the owner's confirmDestructive, so the owner can
    // still tell the two kinds of question apart.
    m_worker.handOver([&] { answer = m_prompts.confirmDestructive(text, buttons, icon, pos); });
    return answer;
}

std::optional<std::string> WorkerPrompts::inputBox(const std::string& caption, const std::string& prompt,
                                                   const std::string& defaultText)
{
    // Stays empty when the owner's inputBox returns no text, which keeps that case apart from an
    // empty string.
    std::optional<std::string> answer;
    m_worker.handOver([&] { answer = m_prompts.inputBox(caption, prompt, defaultText); });
    return answer;
}

std::vector<std::string> WorkerPrompts::openFiles(const std::string& caption, const std::string& filter, bool multiple)
{
    std::vector<std::string> chosen;
    m_worker.handOver([&] { chosen = m_prompts.openFiles(caption, filter, multiple); });
    return chosen;
}

std::optional<std::string> WorkerPrompts::saveFile(const std::string& caption, const std::string& filter,
                                                   const std::string& suggestedName)
{
    std::optional<std::string> chosen;
    m_worker.handOver([&] { chosen = m_prompts.saveFile(caption, filter, suggestedName); });
    return chosen;
}

} // namespace trendmill
