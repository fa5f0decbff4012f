/*
 * Tests runInWorker, which runs a function with its arguments on another thread and hands back a
 * task to await. A returned value, a move-only value and a thrown exception each reach the
 * awaiting side, and the calling thread's event loop keeps running while the worker waits.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QCoro/QCoroTask>
#include <QThread>
#include <QTimer>

#include "messenger_app_host.h"
#include "services/run_in_worker.h"

using services::runInWorker;

namespace {

std::vector<int> doubled(std::vector<int> values) {
    for (int& value : values) value *= 2;
    return values;
}

// Returns the id of the thread it runs on, to be compared with the test's own thread.
std::thread::id workerThread() {
    return std::this_thread::get_id();
}

int failing(int value) {
    throw std::range_error("out of range: " + std::to_string(value));
}

// A worker that may finish only once the UI thread has turned its event loop.
bool waitForLoop(std::shared_ptr<std::promise<void>> turned) {
    // Blocks until the timer on the test thread sets the promise; if waiting for the task stopped
    // the event loop, the timer would never fire and this would never return.
    turned->get_future().wait();
    return true;
}

// Holds a unique_ptr, so it can be moved but never copied.
struct MoveOnly {
    std::unique_ptr<int> value;
};

MoveOnly makeMoveOnly(int value) {
    return {std::make_unique<int>(value)};
}

}  // namespace

TEST(RunInWorker, theResultComesBackFromAnotherThread) {
    EXPECT_EQ(QCoro::waitFor(runInWorker(&doubled, std::vector<int>{1, 2, 3})), (std::vector<int>{2, 4, 6}));
    EXPECT_NE(QCoro::waitFor(runInWorker(&workerThread)), std::this_thread::get_id());
    // Results that cannot be copied are moved back.
    EXPECT_EQ(*QCoro::waitFor(runInWorker(&makeMoveOnly, 7)).value, 7);
}

TEST(RunInWorker, theWorkersExceptionIsRethrownAtTheAwaitUnchanged) {
    try {
        await(runInWorker(&failing, 5));
        ADD_FAILURE() << "no exception";
    } catch (const std::range_error& error) {
        // The same exception type and message arrive as were thrown: a range_error carrying "out
        // of range: 5".
        EXPECT_STREQ(error.what(), "out of range: 5");
    }
}

TEST(RunInWorker, theEventLoopKeepsTurningWhileTheWorkerRuns) {
    auto turned = std::make_shared<std::promise<void>>();
    // A zero-delay single shot fires only on a later turn of this thread's event loop.
    QTimer::singleShot(0, [turned] { turned->set_value(); });
    EXPECT_TRUE(QCoro::waitFor(runInWorker(&waitForLoop, turned)));
}
