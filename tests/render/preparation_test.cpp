/*
 * Checks three things: how many workers the environment variable yields, the order in which a
 * PreparationBatch hands back its results, and how a WorkerPool queues its jobs. A batch test adds
 * jobs, steps and progress marks, runs the batch on a pool, and compares what the callbacks
 * recorded with the order of adding. The finish callbacks write to plain vectors without a lock,
 * so these tests count on them running one at a time.
 */
#include "render/preparation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zerl {
namespace {

// ---- How many workers

class WorkerCountTest : public ::testing::Test {
protected:
    // The text is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable leaves saved empty, which TearDown turns back into unset.
    void SetUp() override {
        if (const char* old = std::getenv("QUESSAR_PREPARATION_WORKERS")) saved = old;
    }
    void TearDown() override {
        if (saved)
            setenv("QUESSAR_PREPARATION_WORKERS", saved->c_str(), 1);
        else
            unsetenv("QUESSAR_PREPARATION_WORKERS");
    }
    std::optional<std::string> saved;
};

TEST_F(WorkerCountTest, TheVariableSetsTheCountElseOneThreadIsLeftToTheMainThread) {
    // hardware_concurrency may return 0 when it can't tell; the maximum then lifts -1 to 1. With 8
    // hardware threads the expected count is 7.
    const int otherThreads = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    struct Case {
        const char* value;  // null: unset
        int count;
    };
    // Whole numbers from 1 to 256 count as given. Zero, negatives, 257, trailing letters and empty
    // text give the same count as an unset variable.
    const Case cases[] = {
        {nullptr, otherThreads}, {"1", 1},  {"8", 8},          {"256", 256},         {"0", otherThreads},
        {"-3", otherThreads},    {"257", otherThreads},         {"4x", otherThreads}, {"", otherThreads},
    };
    for (const Case& c : cases) {
        if (c.value)
            setenv("QUESSAR_PREPARATION_WORKERS", c.value, 1);
        else
            unsetenv("QUESSAR_PREPARATION_WORKERS");
        EXPECT_EQ(preparationWorkerCount(), c.count) << (c.value ? c.value : "unset");
    }
}

// ---- A batch

// Pixels that say which job made them.
Pixels marked(int n) {
    Pixels p;
    p.width = n;
    // Lengths run from 97 to 679 values: job 9 gets 9 % 7 + 1 = 3 times 97, so 291 values of 9.
    // Uneven sizes make jobs take different times.
    p.data.assign(size_t(n % 7 + 1) * 97, uint32_t(n));
    return p;
}

class BatchTest : public ::testing::TestWithParam<int> {};

TEST_P(BatchTest, FinishesStepsAndProgressComeInThePlannedOrderSpareOrNot) {
    WorkerPool pool(GetParam());
    PreparationBatch batch;
    std::vector<std::string> seen;
    std::vector<std::string> planned;
    for (int n = 0; n < 300; ++n) {
        batch.add([n] { return marked(n); },
                  [n, &seen](std::future<Pixels>& result) {
                      const Pixels p = result.get();
                      const bool right = p.width == n && p.data == marked(n).data;
                      seen.push_back("job " + std::to_string(n) + (right ? "" : " with another job's pixels"));
                  },
                  n % 3 == 0);
        planned.push_back("job " + std::to_string(n));
        if (n % 50 == 0) {
            batch.step([n, &seen] { seen.push_back("step " + std::to_string(n)); });
            planned.push_back("step " + std::to_string(n));
            batch.progress(float(n) / 300);
            planned.push_back("progress " + std::to_string(n));
        }
    }
    // The fraction is turned back into its job number: 50 / 300 * 300 may land just under 50, so
    // 0.5 is added before the cut to int.
    batch.run(pool, [&seen](float p) { seen.push_back("progress " + std::to_string(int(p * 300 + 0.5f))); });
    EXPECT_EQ(seen, planned);
    EXPECT_TRUE(batch.empty());
}

TEST_P(BatchTest, AJobMayWaitForOneFedBeforeIt) {
    // Spare jobs waiting for a spare feed; with one worker the feed must
    // already have run.
    WorkerPool pool(GetParam());
    PreparationBatch batch;
    // A packaged_task can't be copied, so a shared_ptr holds it for the lambda. The shared_future
    // lets all twenty jobs read the one result.
    auto sheet = std::make_shared<std::packaged_task<int()>>([] { return 41; });
    std::shared_future<int> fed = sheet->get_future().share();
    batch.feed([sheet] { (*sheet)(); }, true);
    std::vector<int> got;
    for (int n = 0; n < 20; ++n) {
        batch.add([fed, n] { return marked(fed.get() + n); },
                  [&got](std::future<Pixels>& result) { got.push_back(result.get().width); }, true);
    }
    batch.run(pool, {});
    ASSERT_EQ(got.size(), 20u);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(got[size_t(n)], 41 + n);
}

TEST_P(BatchTest, AFailedJobEndsTheRunInItsTurn) {
    WorkerPool pool(GetParam());
    PreparationBatch batch;
    std::vector<int> finished;
    bool laterStep = false;
    for (int n = 0; n < 200; ++n) {
        batch.add(
            [n] {
                if (n == 120) throw std::runtime_error("Invalid combat texture: sonic.png");
                return marked(n);
            },
            [&finished](std::future<Pixels>& result) { finished.push_back(result.get().width); });
    }
    batch.step([&laterStep] { laterStep = true; });
    try {
        batch.run(pool, {});
        FAIL() << "the run went on past the failed job";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid combat texture: sonic.png");
    }
    // Jobs 0 to 119 come before the failure, so 120 widths are kept, whatever later jobs the other
    // workers had already computed.
    ASSERT_EQ(finished.size(), 120u);
    EXPECT_EQ(finished.back(), 119);
    EXPECT_FALSE(laterStep);

    // The pool goes on serving.
    PreparationBatch next;
    int width = 0;
    next.add([] { return marked(5); }, [&width](std::future<Pixels>& result) { width = result.get().width; });
    next.run(pool, {});
    EXPECT_EQ(width, 5);
}

// Names each instance after its worker count instead of its index.
INSTANTIATE_TEST_SUITE_P(Workers, BatchTest, ::testing::Values(1, 3, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST(WorkerPoolTest, SpareJobsWaitWhileMainJobsAreQueued) {
    WorkerPool pool(1);
    std::promise<void> gate;
    // Without this blocked job the worker could take spare 1 before main 1 is even posted.
    pool.post([open = gate.get_future().share()] { open.wait(); });  // the one worker is busy
    std::mutex guard;
    std::vector<std::string> order;
    auto record = [&](const char* name) {
        return [&, name] {
            std::lock_guard lock(guard);
            order.push_back(name);
        };
    };
    std::vector<std::function<void()>> spare{record("spare 1"), record("spare 2")};
    pool.post(std::move(spare), true);
    pool.post(record("main 1"));
    pool.post(record("main 2"));
    gate.set_value();
    pool.submit([] { return 0; }).get();  // after the main jobs
    // The spare jobs may still be running here. The wait also keeps order and guard alive until
    // the last record, since both are destroyed before the pool.
    while (true) {
        std::lock_guard lock(guard);
        if (order.size() == 4) break;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"main 1", "main 2", "spare 1", "spare 2"}));
}

TEST(WorkerPoolTest, ResultsAndErrorsComeThroughTheFuture) {
    WorkerPool pool(2);
    EXPECT_EQ(pool.threads(), 2);
    auto sum = pool.submit([] { return 6 * 7; });
    auto failure = pool.submit([]() -> int { throw std::invalid_argument("Invalid terrain extent"); });
    EXPECT_EQ(sum.get(), 42);
    EXPECT_THROW(failure.get(), std::invalid_argument);
    // A request for zero threads still gives one worker.
    EXPECT_EQ(WorkerPool(0).threads(), 1);
}

}  // namespace
}  // namespace zerl
