/*
 * Runs queued jobs on worker threads while the caller's thread consumes their results in a fixed
 * order. The pool's threads share two queues under one mutex and sleep on one condition variable
 * until a job arrives or the pool stops. A batch first gathers items, each marked by which of its
 * fields is set; running it turns pixel and feed items into pool jobs, then walks the list once,
 * reporting, stepping or finishing each item in turn. A shared flag turns jobs left over from an
 * aborted run into no-ops.
 */
#include "render/preparation.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace zerl {

int preparationWorkerCount() {
    if (const char* text = std::getenv("QUESSAR_PREPARATION_WORKERS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        // Text without digits leaves end at text, and trailing characters as in "8x" leave *end
        // non-zero. A number too large for long is clamped by strtol and fails the 256 limit. Each
        // of these falls back to the hardware count.
        if (end != text && *end == '\0' && n >= 1 && n <= 256) return static_cast<int>(n);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; 0 - 1 is then raised to 1,
    // while 8 gives 7.
    return std::max(1, static_cast<int>(hardware) - 1);
}

WorkerPool::WorkerPool(int threads) {
    threads_.reserve(static_cast<size_t>(std::max(threads, 1)));
    for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool() {
    std::deque<std::function<void()>> dropped;
    std::deque<std::function<void()>> droppedSpare;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a worker cannot test the wait condition, miss the change and
        // then sleep through the notification.
        stopping_ = true;
        dropped.swap(queue_);
        droppedSpare.swap(spare_);
    }
    wake_.notify_all();
    // Released before the join: a running job may wait for a dropped one,
    // whose broken promise then wakes it.
    dropped.clear();
    droppedSpare.clear();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::post(std::vector<std::function<void()>> jobs, bool spare) {
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (std::function<void()>& job : jobs) (spare ? spare_ : queue_).push_back(std::move(job));
    }
    if (jobs.size() == 1)
        wake_.notify_one();
    else
        wake_.notify_all();
}

void WorkerPool::serve() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !spare_.empty(); });
            if (stopping_) return;
            // The wait ended without stopping, so at least one queue holds a job and front() is
            // valid.
            std::deque<std::function<void()>>& from = queue_.empty() ? spare_ : queue_;
            job = std::move(from.front());
            from.pop_front();
        }
        // Runs with the mutex released, so other workers can take jobs meanwhile. An exception
        // leaving a job would end the program; packaged tasks store theirs in the future instead.
        job();
    }
}

void PreparationBatch::add(std::function<Pixels()> work, Finish finish, bool spare) {
    Item item;
    item.work = std::move(work);
    item.finish = std::move(finish);
    item.spare = spare;
    items_.push_back(std::move(item));
}

void PreparationBatch::feed(std::function<void()> job, bool spare) {
    Item item;
    item.feed = std::move(job);
    item.spare = spare;
    items_.push_back(std::move(item));
}

void PreparationBatch::step(std::function<void()> step) {
    Item item;
    item.step = std::move(step);
    items_.push_back(std::move(item));
}

void PreparationBatch::progress(float value) {
    Item item;
    item.progress = value;
    items_.push_back(std::move(item));
}

void PreparationBatch::run(WorkerPool& pool, const std::function<void(float)>& report,
                           const std::function<void()>& spareStarted) {
    // Set when the run ends early, so the workers skip what is still queued.
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    struct CancelOnThrow {
        std::atomic<bool>& flag;
        bool done = false;
        ~CancelOnThrow() {
            if (!done) flag = true;
        }
    } guard{*cancelled};

    // Topped up by half a window at a time, so the queue's lock is taken
    // once for many jobs.
    const size_t window = static_cast<size_t>(pool.threads()) * 8 + 32;
    size_t posted = 0;
    std::vector<std::function<void()>> jobs;
    const auto post = [&](Item& item) {
        if (item.work) {
            item.task = std::make_shared<std::packaged_task<Pixels()>>(
                [work = std::move(item.work), cancelled] { return *cancelled ? Pixels{} : work(); });
            item.taken = std::make_shared<std::atomic<bool>>(false);
            item.result = item.task->get_future();
            jobs.emplace_back([task = item.task, taken = item.taken] {
                // Whoever exchanges first, worker or main thread, runs the task; the other sees
                // true and leaves it, since a packaged_task throws if invoked twice.
                if (!taken->exchange(true)) (*task)();
            });
        } else if (item.feed) {
            // A skipped feed drops its promise, which wakes whatever waits on it.
            jobs.emplace_back([feed = std::move(item.feed), cancelled]() mutable {
                if (!*cancelled) feed();
                feed = nullptr;
            });
        }
    };
    // The spare feeds first: other jobs wait for them.
    for (Item& item : items_) {
        if (item.spare && item.feed) post(item);
    }
    for (Item& item : items_) {
        if (item.spare && item.work) post(item);
    }
    pool.post(std::move(jobs), true);
    jobs.clear();
    if (spareStarted) spareStarted();
    for (size_t i = 0; i < items_.size(); ++i) {
        // With 7 threads the window is 88: items 0 to 87 are covered at i = 0, and the next top-up
        // comes at i = 45, reaching item 132. Steps, progress values and spare items use up places
        // in the window too.
        if (posted < items_.size() && posted < i + window / 2) {
            for (; posted < items_.size() && posted < i + window; ++posted) {
                if (!items_[posted].spare) post(items_[posted]);
            }
            pool.post(std::move(jobs));
            jobs.clear();
        }
        Item& item = items_[i];
        // The default of -1 marks an item that carries no progress, so 0 is still reported.
        if (item.progress >= 0) {
            if (report) report(item.progress);
        } else if (item.step) {
            item.step();
        } else if (item.finish) {
            // Still queued when its turn comes: made here rather than waited for.
            if (item.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !item.taken->exchange(true))
                (*item.task)();
            // If a worker took the job but is still busy, the result is not ready yet and get()
            // inside finish blocks until it is.
            item.finish(item.result);
        }
    }
    // Reached only when no step, finish or report threw; otherwise the guard raises the flag
    // during unwinding.
    guard.done = true;
    items_.clear();
}

}  // namespace zerl
