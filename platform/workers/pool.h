#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

// One bounded pool of worker threads for all parallel work of the process: conversions, the stripes
// and frames inside a conversion, page workers. It is sized to the processors the process may run on.
//
// Work that fans out hands its children to a TaskGroup and joins it; a joining thread runs the
// group's children that no worker has taken yet, and only waits for children already running. So a
// task never waits for work that nobody runs, and nested fan-out cannot deadlock, whatever the
// number of threads (even none). Work that waits for a sibling must follow the same rule: wait only
// for work that has started, and do the rest itself.
//
// A worker thread that cannot be started leaves the pool smaller; the work still runs, on the
// threads there are and on the joining callers.
namespace workers {

// The number of worker threads of the pool.
unsigned threadCount();

// Replaces the pool by one of `count` threads; 0 leaves only the joining callers to run the work.
// For tests and benchmarks; call it while no work is in flight.
void setThreadCount(unsigned count);

// Raised by post() when the pool has no thread to run the task on.
class StartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Children handed to the pool, waited for together. Used from one thread (the one that joins).
class TaskGroup {
public:
    TaskGroup();
    // Waits for the children that are still queued or running; their failures are dropped.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Queues a child. What it throws is kept for join(); bad_alloc when it cannot be queued.
    void run(std::function<void()> task);
    // Runs the queued children on this thread and waits for the running ones; then rethrows the
    // first failure of a child, if any.
    void join();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Calls body(i) for every i in [0, count), spread over the pool with this thread taking part, at
// most `width` calls at once (0: as many as the pool allows). Indices are taken in ascending order,
// each by one call. After a call throws, the indices not yet taken are skipped; the first failure is
// rethrown here once every started call has returned.
void parallelFor(size_t count, const std::function<void(size_t)>& body, unsigned width = 0);

// Hands `task` to the pool with nobody joining it: the task reports its own result and must not
// throw (what it throws is dropped). StartFailure when the pool has no thread.
void post(std::function<void()> task);

// Runs the posted tasks still queued on this thread and waits for the running ones. For the end of the
// process: a task still running while the statics are destroyed would use what is gone. A posted
// task must therefore never wait for the thread that ends the process.
void finishPosted();

}  // namespace workers
