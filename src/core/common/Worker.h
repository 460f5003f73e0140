#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace trendmill {

// A job on a thread of its own, owned by the object that starts it.
//
// The owner gives an executor: the way a piece of work reaches the owner's
// thread (the window queues it to its event loop). Through it the job reports
// progress, hands over work without waiting (post) or hands it over and waits
// until the owner has carried it out (handOver: status texts, questions,
// installing a finished copy of a market). The owner asks the job to stop with
// stop(); the job looks at stopRequested() at its own pace.
//
// wait() and the destructor run on the owner's thread; while they wait for the
// job they carry out the job's waiting hand-overs themselves, so a job blocked
// on one always gets its answer and a stop can never deadlock. Destroying the
// worker asks the job to stop and waits for its thread.
//
//   m_worker = std::make_unique<Worker>(guiExecutor(this), [this](int n) { showProgress(n); });
//   m_worker->start([](Worker::Context& w) {
//       for (int i = 0; i < 100 && !w.stopRequested(); ++i) {
//           ...
//           w.progress(i);
//       }
//       w.handOver([&] { /* on the owner's thread, the job waits */ });
//   });
class Worker {
  public:
    using Task = std::function<void()>;
    // Queues a task to the owner's thread. Called from the job's thread.
    using Executor = std::function<void(Task)>;
    // Receives the job's progress on the owner's thread.
    using Progress = std::function<void(int)>;

    // What the job sees of its worker.
    class Context {
      public:
        bool stopRequested() const;
        // Reports progress: the owner's progress function gets `value` on the owner's thread.
        void progress(int value);
        // Hands `work` to the owner's thread and goes on.
        void post(Task work);
        // Hands `work` to the owner's thread and waits until it has run there;
        // what it throws is thrown here. It runs also after a stop request.
        void handOver(Task work);

      private:
        friend class Worker;
        explicit Context(Worker& worker) : m_worker(worker) {}
        Worker& m_worker;
    };
    using Job = std::function<void(Context&)>;

    // `progress` and `finished` run on the owner's thread through the executor;
    // `finished` once the job has ended (also when it was stopped or threw).
    explicit Worker(Executor executor, Progress progress = {}, Task finished = {});
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the job on its thread (once). Throws std::system_error when no
    // thread can be made.
    void start(Job job);
    // Asks the job to stop; callable from any thread.
    void stop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    // On the owner's thread: waits until the job has ended, carrying out its
    // waiting hand-overs meanwhile, and joins its thread.
    void wait();
    // The job has ended (its thread may still be finishing).
    bool ended() const;
    // What the job threw, if anything (read after wait()).
    std::exception_ptr error() const { return m_error; }

  private:
    struct Shared;
    void run(const Job& job);

    Executor m_executor;
    Progress m_progress;
    Task m_finished;
    std::shared_ptr<Shared> m_shared; // also held by hand-overs queued to the owner
    std::atomic<bool> m_stop{false};
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace trendmill
