/*
 * Checks how a Worker runs a job on a thread of its own and passes progress, hand-overs, errors
 * and its end back to the owner. ManualExecutor takes the place of the owner's event loop: queued
 * calls run only when the test calls runUntil or runPending, so the test decides when the owner is
 * busy. WorkerPrompts sits on top and turns a question asked by the job into a call on the owner's
 * thread.
 */
#include "common/Worker.h"

#include "common/WorkerPrompts.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedPrompts.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace trendmill {
namespace {

using test::ManualExecutor;
using namespace std::chrono_literals;

TEST(Worker, ProgressAndEndReachTheOwnerThroughItsExecutor)
{
    ManualExecutor owner;
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    int finished = 0;
    Worker w(
        owner.executor(),
        [&](int n) {
            // No lock is needed here as long as progress arrives on the owner's thread, which the
            // recorded ids prove below.
            seen.push_back(n);
            threads.push_back(std::this_thread::get_id());
        },
        [&] { ++finished; });
    w.start([](Worker::Context& job) {
        for (int i = 1; i <= 5; ++i)
            job.progress(i);
        // An empty call posted after the progress must not disturb the order or the single end
        // call.
        job.post([] {});
    });
    // The end callback also comes through the executor, so the owner has to pump its queue before
    // it can see the job finished.
    ASSERT_TRUE(owner.runUntil([&] { return finished == 1; }));
    w.wait();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    for (std::thread::id t : threads)
        EXPECT_EQ(t, std::this_thread::get_id());
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(w.error());
}

TEST(Worker, HandOverWaitsForTheOwnerAndBringsBackItsResultOrError)
{
    ManualExecutor owner;
    std::atomic<int> answer{0};
    std::atomic<bool> threw{false};
    std::thread::id ranOn;
    Worker w(owner.executor());
    w.start([&](Worker::Context& job) {
        int got = 0;
        // The call captures a local variable of the job by reference. That works because handOver
        // returns only after the owner has run it, so got is 42 on the next line.
        job.handOver([&] {
            ranOn = std::this_thread::get_id();
            got = 42;
        });
        answer = got;
        try {
            // The exception is thrown on the owner's thread and comes out of handOver on the job's
            // thread, where the job can catch it and carry on.
            job.handOver([] { throw std::runtime_error("no"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // An exception that leaves the job does not end the program: the worker keeps it, and
        // error() gives it back to the owner.
        throw std::logic_error("the job's own failure");
    });
    ASSERT_TRUE(owner.runUntil([&] { return w.ended(); }));
    w.wait();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(threw);
    ASSERT_TRUE(w.error());
    EXPECT_THROW(std::rethrow_exception(w.error()), std::logic_error);
}

TEST(Worker, StopEndsTheJobAndDestructionWhileRunningStopsAndJoins)
{
    ManualExecutor owner;
    std::atomic<int> steps{0};
    std::atomic<bool> sawStop{false};
    // Stopping is cooperative: the job ends because it polls stopRequested, not because its thread
    // is cut off.
    auto job = [&](Worker::Context& w) {
        while (!w.stopRequested()) {
            ++steps;
            // The owner runs nothing while the loop goes on, so reaching three steps also shows
            // that progress does not wait for the owner.
            w.progress(steps);
            std::this_thread::sleep_for(1ms);
        }
        sawStop = true;
    };
    {
        Worker w(owner.executor(), [](int) {});
        w.start(job);
        // Waits until the job is really under way, so that stop meets a running loop.
        while (steps < 3)
            std::this_thread::sleep_for(1ms);
        w.stop();
        w.wait();
        EXPECT_TRUE(sawStop);
    }
    sawStop = false;
    steps = 0;
    {
        Worker w(owner.executor(), [](int) {});
        w.start(job);
        while (steps < 3)
            std::this_thread::sleep_for(1ms);
    } // the destructor stops the job and waits for it
    // This can hold right after the scope only if the destructor waited for the job to leave its
    // loop.
    EXPECT_TRUE(sawStop);
    // Progress queued for a worker that is gone still runs harmlessly.
    owner.runPending();
}

TEST(Worker, WaitingOwnerServesAHandOverItsEventLoopNeverRuns)
{
    // The owner stops the worker and waits while the job is blocked on a
    // hand-over (a question) that the owner's event loop has not run yet: the
    // wait itself carries it out, so the stop cannot deadlock.
    ManualExecutor owner; // never run below
    ScriptedPrompts prompts;
    // Differs from the starting value of answer, so a question that was never answered would be
    // noticed.
    prompts.answers.push_back(Answer::No);
    std::atomic<bool> asking{false};
    Answer answer = Answer::Yes;
    {
        Worker w(owner.executor());
        w.start([&](Worker::Context& job) {
            WorkerPrompts asked(prompts, job);
            asking = true;
            answer = asked.confirm("Keep the day?", Buttons::YesNo);
        });
        // The flag is set just before the question, so the stop may come before or after the
        // hand-over is queued. The answer must be No in either case.
        while (!asking)
            std::this_thread::sleep_for(1ms);
        w.stop();
    }
    // The job writes this plain variable on its own thread; reading it here is sound because the
    // worker's destructor has already joined that thread.
    EXPECT_EQ(answer, Answer::No);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, "Keep the day?");
    owner.runPending(); // the queued serve finds nothing left
}

TEST(WorkerPrompts, QuestionsFromTheJobAreAnsweredOnTheOwnersThread)
{
    ManualExecutor owner;
    ScriptedPrompts prompts;
    prompts.answers = {Answer::Cancel};
    prompts.inputs = {std::string("12/03/2024")};
    prompts.saveResults = {std::string("out.csv")};
    Answer answer = Answer::Yes;
    std::optional<std::string> input, saved;
    Worker w(owner.executor());
    w.start([&](Worker::Context& job) {
        // Wraps the owner's prompts for use inside the job. The job blocks in each call that
        // returns an answer until runUntil below has served it.
        WorkerPrompts asked(prompts, job);
        answer = asked.confirm("Save now?", Buttons::YesNoCancel);
        input = asked.inputBox("Insert price", "Date for new price:", "");
        saved = asked.saveFile("Export prices", "*.csv (*.csv)", "ABC.csv");
        asked.showError("Closing prices are not yet available.");
        asked.showWarning("careful");
        asked.showMessage("done");
    });
    ASSERT_TRUE(owner.runUntil([&] { return w.ended(); }));
    w.wait();
    EXPECT_EQ(answer, Answer::Cancel);
    EXPECT_EQ(input, "12/03/2024");
    EXPECT_EQ(saved, "out.csv");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompts.inputCaptions, std::vector<std::string>{"Insert price"});
    EXPECT_EQ(prompts.errors, std::vector<std::string>{"Closing prices are not yet available."});
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{"careful"});
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"done"});
}

} // namespace
} // namespace trendmill
