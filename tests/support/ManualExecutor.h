#pragma once

#include "common/Worker.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace trendmill::test {

// An owner's event loop in miniature: a worker's tasks queue up here and run
// when the test thread says so.
class ManualExecutor {
  public:
    Worker::Executor executor()
    {
        return [this](Worker::Task task) {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        };
    }

    // Runs every queued task on the calling thread; the number run.
    int runPending()
    {
        int ran = 0;
        for (;;) {
            Worker::Task task;
            {
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty())
                    return ran;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
            ++ran;
        }
    }

    // Runs queued tasks until `done` holds; false when it did not within the time.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (runPending() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

  private:
    std::mutex m_mutex;
    std::deque<Worker::Task> m_tasks;
};

} // namespace trendmill::test
