#include "workers/pool.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every case runs with a pool of each of these sizes; 0 leaves all the work to the joining callers.
class PoolTest : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { workers::setThreadCount(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Sizes, PoolTest, ::testing::Values(0u, 1u, 3u, 8u));

TEST_P(PoolTest, ParallelForCallsEveryIndexOnce) {
    std::vector<std::atomic<int>> calls(1000);
    workers::parallelFor(calls.size(), [&](size_t i) { ++calls[i]; });
    for (size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i].load(), 1) << i;
}

// Each level fans out and joins inside a task of the level above: with fewer threads than waiting
// tasks, the joins must run their children themselves.
TEST_P(PoolTest, NestedFanOutFinishes) {
    std::atomic<int> leaves{0};
    workers::parallelFor(6, [&](size_t) {
        workers::TaskGroup group;
        for (int k = 0; k < 5; ++k) group.run([&] { workers::parallelFor(7, [&](size_t) { ++leaves; }); });
        group.join();
    });
    EXPECT_EQ(leaves.load(), 6 * 5 * 7);
}

TEST_P(PoolTest, NoMoreCallsAtOnceThanThreadsAndCaller) {
    std::atomic<int> active{0}, most{0};
    std::atomic<uint64_t> sink{0};
    workers::parallelFor(200, [&](size_t i) {
        const int now = ++active;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        uint64_t x = i;
        for (int k = 0; k < 20000; ++k) x = x * 6364136223846793005u + 1;
        sink += x;
        --active;
    });
    EXPECT_LE(most.load(), int(std::max(1u, workers::threadCount())));
}

TEST_P(PoolTest, ParallelForRethrowsAfterEveryStartedCallReturned) {
    std::atomic<int> inside{0}, after{0};
    std::atomic<bool> thrown{false};
    try {
        workers::parallelFor(10000, [&](size_t i) {
            ++inside;
            if (i == 3) {
                --inside;
                thrown = true;
                throw std::runtime_error("three");
            }
            // Indices are handed out in order, so index 3 is already running; holding the later
            // ones until it throws keeps a loaded machine from finishing them all first.
            while (i > 3 && !thrown) std::this_thread::yield();
            if (i > 3) {
                ++after;
                // Slow enough that the few calls started before the stop is seen stay few.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            --inside;
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "three");
        EXPECT_EQ(inside.load(), 0);
    }
    // The indices not taken when the failure came are skipped.
    EXPECT_LT(after.load(), 1000);
}

TEST_P(PoolTest, GroupJoinRunsAllChildrenAndRethrowsAFailure) {
    std::atomic<int> ran{0};
    workers::TaskGroup group;
    for (int k = 0; k < 20; ++k)
        group.run([&, k] {
            ++ran;
            if (k == 7) throw std::logic_error("seven");
        });
    EXPECT_THROW(group.join(), std::logic_error);
    EXPECT_EQ(ran.load(), 20);
    // The failure was reported once; the group can be used again.
    group.run([&] { ++ran; });
    EXPECT_NO_THROW(group.join());
    EXPECT_EQ(ran.load(), 21);
}

TEST_P(PoolTest, GroupDestructorWaitsForItsChildren) {
    std::atomic<int> ran{0};
    {
        workers::TaskGroup group;
        for (int k = 0; k < 50; ++k) group.run([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST_P(PoolTest, PostRunsOnAWorkerOrFailsWithoutOne) {
    std::promise<std::thread::id> ran;
    std::future<std::thread::id> where = ran.get_future();
    if (workers::threadCount() == 0) {
        EXPECT_THROW(workers::post([&] { ran.set_value(std::this_thread::get_id()); }),
                     workers::StartFailure);
        return;
    }
    workers::post([&] { ran.set_value(std::this_thread::get_id()); });
    EXPECT_NE(where.get(), std::this_thread::get_id());
}

// The end of the process: every posted task has returned, the running ones and the queued ones.
TEST_P(PoolTest, FinishPostedWaitsForRunningAndQueuedTasks) {
    if (workers::threadCount() == 0) return;
    std::promise<void> started;
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    // The first task holds its worker until it is released, so the others queue behind it when
    // the pool has one thread.
    workers::post([&] {
        started.set_value();
        while (!release) std::this_thread::yield();
        ++finished;
    });
    started.get_future().wait();
    for (int k = 0; k < 20; ++k) workers::post([&] { ++finished; });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    workers::finishPosted();
    EXPECT_EQ(finished.load(), 21);
    releaser.join();
}

// Work started together from two threads shares the pool: both finish, whatever its size.
TEST_P(PoolTest, TwoCallersAtOnce) {
    std::atomic<int> total{0};
    auto fanOut = [&] { workers::parallelFor(500, [&](size_t) { ++total; }); };
    std::thread other(fanOut);
    fanOut();
    other.join();
    EXPECT_EQ(total.load(), 1000);
}

#if !defined(__SANITIZE_ADDRESS__)
size_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// With the address space nearly full, no thread stack can be mapped: the pool starts without threads,
// work joined by its caller still runs, and a posted task is refused with an error. Exit code 0 when
// all of that holds.
int runWithoutRoomForThreads() {
    const rlimit limit{mappedBytes() + (1u << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    workers::setThreadCount(4);
    int sum = 0;
    workers::parallelFor(100, [&](size_t i) { sum += int(i); });
    bool refused = false;
    try {
        workers::post([] {});
    } catch (const workers::StartFailure&) {
        refused = true;
    }
    return workers::threadCount() == 0 && sum == 4950 && refused ? 0 : 1;
}

#endif

TEST(PoolStartTest, ThreadsThatCannotStartLeaveTheWorkToTheCallers) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space limit conflicts with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(runWithoutRoomForThreads()), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
