/*
 * Runs a job on its own thread and passes work back to the owner through the executor. Work the
 * job must wait for goes into a queue in Shared, and an executor task is sent to serve it; wait()
 * empties the same queue, so whichever comes first carries the work out. The mutex guards the
 * queue and the ended flag, and the condition variable wakes wait() when either changes.
 */
#include "common/Worker.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace trendmill {

// What the worker shares with the hand-overs it queued to the owner: those may
// run after the worker is gone, and then find nothing left to do.
struct Worker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::packaged_task<void()>> handOvers;
    bool ended = false;

    // Carries out the waiting hand-overs on the calling thread.
    void serve()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::lock_guard lock(mutex);
                if (handOvers.empty())
                    return;
                task = std::move(handOvers.front());
                handOvers.pop_front();
            }
            // Runs with the mutex released, so the job can queue more or the task can call ended()
            // without locking up.
            task();
        }
    }
};

namespace {

// Runs a task through the executor, or at once when there is none.
void dispatch(const Worker::Executor& executor, Worker::Task task)
{
    if (executor)
        executor(std::move(task));
    else
        task();
}

} // namespace

bool Worker::Context::stopRequested() const
{
    return m_worker.stopRequested();
}

void Worker::Context::progress(int value)
{
    if (m_worker.m_progress)
        dispatch(m_worker.m_executor, [report = m_worker.m_progress, value] { report(value); });
}

void Worker::Context::post(Task work)
{
    dispatch(m_worker.m_executor, std::move(work));
}

void Worker::Context::handOver(Task work)
{
    std::packaged_task<void()> task(std::move(work));
    // The future must be taken before the task is moved into the queue.
    std::future<void> done = task.get_future();
    const std::shared_ptr<Shared> shared = m_worker.m_shared;
    {
        std::lock_guard lock(shared->mutex);
        shared->handOvers.push_back(std::move(task));
    }
    shared->changed.notify_all();
    // The task holds shared, not the worker. If wait() has already taken the hand-over, serve()
    // finds an empty queue and returns.
    dispatch(m_worker.m_executor, [shared] { shared->serve(); });
    // Blocks until the work has run, and rethrows what it threw.
    done.get();
}

Worker::Worker(Executor executor, Progress progress, Task finished)
    : m_executor(std::move(executor)), m_progress(std::move(progress)), m_finished(std::move(finished)),
      m_shared(std::make_shared<Shared>())
{
}

Worker::~Worker()
{
    // The stop request must precede the wait, or a job that runs until it is told to stop would
    // never end.
    stop();
    wait();
}

void Worker::start(Job job)
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this, job = std::move(job)] { run(job); });
}

void Worker::run(const Job& job)
{
    Context context(*this);
    try {
        job(context);
    } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept for
        // error(). Joining the thread in wait() makes it visible to the owner.
        m_error = std::current_exception();
    }
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->ended = true;
    }
    m_shared->changed.notify_all();
    if (m_finished)
        dispatch(m_executor, m_finished);
}

bool Worker::ended() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ended;
}

void Worker::wait()
{
    if (!m_thread.joinable())
        return;
    {
        std::unique_lock lock(m_shared->mutex);
        for (;;) {
            // Hand-overs are looked at before ended, so those still queued are carried out before
            // the loop is left.
            if (!m_shared->handOvers.empty()) {
                std::packaged_task<void()> task = std::move(m_shared->handOvers.front());
                m_shared->handOvers.pop_front();
                lock.unlock();
                task();
                lock.lock();
                continue;
            }
            if (m_shared->ended)
                break;
            // Releases the mutex while asleep; the loop then checks both conditions again, which
            // also covers spurious wake-ups.
            m_shared->changed.wait(lock);
        }
    }
    m_thread.join();
}

} // namespace trendmill
