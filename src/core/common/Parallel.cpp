#include "common/Parallel.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace trendmill {

int coreCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

namespace {

// A call's work, shared by the helpers that took it.
struct Job {
    const std::function<void()>* fn = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0; // helpers not yet done with it
};

// The helper threads: each waits for a job of its own, runs it and goes back
// to the idle ones. More are started when a call wants more than are idle
// (up to a bound); they stay until the program ends.
class HelperPool {
  public:
    ~HelperPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        for (auto& h : m_helpers)
            h->wake.notify_one();
        for (auto& h : m_helpers)
            h->thread.join();
    }

    void run(int wanted, const std::function<void()>& fn)
    {
        Job job;
        job.fn = &fn;
        std::vector<Helper*> taken;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (int(taken.size()) < wanted) {
                Helper* h = idleHelper();
                if (!h)
                    break;
                h->job = &job;
                taken.push_back(h);
            }
            job.running = int(taken.size());
        }
        for (Helper* h : taken)
            h->wake.notify_one();
        fn();
        std::unique_lock<std::mutex> lock(job.mutex);
        job.finished.wait(lock, [&] { return job.running == 0; });
    }

  private:
    struct Helper {
        std::thread thread;
        std::condition_variable wake;
        Job* job = nullptr;
    };

    // Called with the pool locked: an idle helper, started when none is.
    Helper* idleHelper()
    {
        if (!m_idle.empty()) {
            Helper* h = m_idle.back();
            m_idle.pop_back();
            return h;
        }
        constexpr size_t kMostHelpers = 256;
        if (m_helpers.size() >= kMostHelpers)
            return nullptr;
        auto h = std::make_unique<Helper>();
        try {
            h->thread = std::thread([this, raw = h.get()] { serve(*raw); });
        } catch (const std::system_error&) {
            return nullptr;
        }
        m_helpers.push_back(std::move(h));
        return m_helpers.back().get();
    }

    void serve(Helper& h)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            h.wake.wait(lock, [&] { return h.job != nullptr || m_stopping; });
            if (!h.job)
                return;
            Job* job = h.job;
            lock.unlock();
            (*job->fn)();
            {
                // The call may end as soon as this lock is let go: the job
                // is not touched after.
                std::lock_guard<std::mutex> done(job->mutex);
                if (--job->running == 0)
                    job->finished.notify_one();
            }
            lock.lock();
            h.job = nullptr;
            m_idle.push_back(&h);
        }
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    std::vector<Helper*> m_idle;
    bool m_stopping = false;
};

} // namespace

void runOnHelpers(int helpers, const std::function<void()>& fn)
{
    static HelperPool pool;
    pool.run(helpers, fn);
}

} // namespace trendmill
