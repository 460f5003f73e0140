#include "AppTest.h"
#include "app/shell/GuiExecutor.h"
#include "common/Worker.h"
#include "common/WorkerPrompts.h"
#include "support/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace trendmill;

namespace {

// Scripted prompts that also note whether they were asked on the GUI thread.
struct ThreadNotingPrompts : ScriptedPrompts {
    bool onGuiThread = true;
    Answer confirm(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos) override
    {
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        return ScriptedPrompts::confirm(text, buttons, icon, pos);
    }
};

} // namespace

// A worker owned by a window object: its hand-overs run on the GUI thread.
class GuiWorkerTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void questionFromAWorkerIsAskedOnTheGuiThread();
    void cancelWhileAQuestionWaitsNeverDeadlocks();
};

void GuiWorkerTest::questionFromAWorkerIsAskedOnTheGuiThread()
{
    QObject owner;
    ThreadNotingPrompts prompts;
    prompts.answers = {Answer::No, Answer::Yes};
    std::vector<Answer> answers;
    std::vector<int> progress;
    bool finished = false;
    Worker w(
        guiExecutor(&owner), [&](int n) { progress.push_back(n); }, [&] { finished = true; });
    w.start([&](Worker::Context& job) {
        WorkerPrompts asked(prompts, job);
        job.progress(1);
        answers.push_back(
            asked.confirm("The day 15-Mar-24 seems to be a holiday. Do you want to keep it?", Buttons::YesNo));
        job.progress(2);
        answers.push_back(asked.confirm("Save now?", Buttons::YesNoCancel));
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    w.wait();
    QCOMPARE(answers, (std::vector<Answer>{Answer::No, Answer::Yes}));
    QCOMPARE(progress, (std::vector<int>{1, 2}));
    QCOMPARE(prompts.questions.size(), size_t(2));
    QVERIFY(prompts.onGuiThread);
}

void GuiWorkerTest::cancelWhileAQuestionWaitsNeverDeadlocks()
{
    QObject owner;
    ThreadNotingPrompts prompts;
    prompts.answers = {Answer::Cancel};
    std::atomic<bool> asking{false};
    Answer answer = Answer::Yes;
    {
        Worker w(guiExecutor(&owner));
        w.start([&](Worker::Context& job) {
            WorkerPrompts asked(prompts, job);
            asking = true;
            answer = asked.confirm("Save now?", Buttons::YesNoCancel);
        });
        while (!asking)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The GUI thread cancels and waits without returning to its event
        // loop: the wait answers the question itself.
        w.stop();
    }
    QCOMPARE(answer, Answer::Cancel);
    QVERIFY(prompts.onGuiThread);
    QCoreApplication::processEvents(); // the queued hand-over finds nothing to do
}

TRENDMILL_APP_TEST(GuiWorkerTest)
#include "GuiWorkerTest.moc"
