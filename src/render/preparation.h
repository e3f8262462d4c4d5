#pragma once
// The pixel work of preparing a battle's art, spread over worker threads. The
// workers only compute pixels, each job with rasteriser objects of its own;
// the main thread keeps every SDL call and finishes the jobs in the order they
// were planned, so the caches fill exactly as making each texture in turn
// would fill them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zerl {

// QUESSAR_PREPARATION_WORKERS when it holds a count from 1 to 256, else one
// less than the hardware's threads, at least 1.
int preparationWorkerCount();

// width x height ARGB pixels, row stride = width.
struct Pixels {
    std::vector<uint32_t> data;
    int width = 0;
    int height = 0;
};

// Threads that take jobs first in, first out from two queues: the main one,
// and the spare one, taken from only while the main one is empty. A job may
// wait for a job posted before it in its own queue, which some thread has
// taken by then; a spare job only for spare ones. Jobs no thread has taken
// when the pool ends are dropped unrun.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(threads_.size()); }
    void post(std::function<void()> job);
    // Several at once, in order, under one lock.
    void post(std::vector<std::function<void()>> jobs, bool spare = false);

    // The job's result, or its exception, through the future.
    template <class F>
    auto submit(F job) -> std::future<decltype(job())> {
        auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result;
    }

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::deque<std::function<void()>> spare_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Work done in a planned order: pixel jobs made on the workers and finished on
// the main thread, jobs whose results other jobs wait for, main-thread steps
// and progress values. Running it posts the jobs in order, at most a window
// ahead of the one being finished, so that finished pixels do not pile up;
// spare jobs all go to the pool's spare queue at once, feeds first, so that
// the workers make them whenever the main thread keeps them waiting. A pixel
// job that no worker has begun when its turn comes is made on the main thread
// instead.
class PreparationBatch {
public:
    // Called on the main thread with the job's future; get() gives the pixels
    // or rethrows the job's exception.
    using Finish = std::function<void(std::future<Pixels>&)>;

    void add(std::function<Pixels()> work, Finish finish, bool spare = false);
    // A job that only feeds later jobs.
    void feed(std::function<void()> job, bool spare = false);
    void step(std::function<void()> step);
    void progress(float value);
    bool empty() const { return items_.empty(); }

    // spareStarted, when given, is called once the spare jobs are posted and
    // before the others are; it may wait for what they need. An exception of
    // a finish or a step ends the run; the jobs still queued are dropped.
    void run(WorkerPool& pool, const std::function<void(float)>& report,
             const std::function<void()>& spareStarted = {});

private:
    struct Item {
        std::function<Pixels()> work;
        Finish finish;
        std::function<void()> feed;
        std::function<void()> step;
        float progress = -1;
        bool spare = false;
        std::shared_ptr<std::packaged_task<Pixels()>> task;
        std::shared_ptr<std::atomic<bool>> taken;  // by a worker or the main thread
        std::future<Pixels> result;
    };
    std::vector<Item> items_;
};

}  // namespace zerl
