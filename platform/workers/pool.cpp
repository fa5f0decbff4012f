#include "workers/pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace workers {

namespace {
class Pool;
}

// A group's queue and counts, all guarded by the pool's mutex.
struct TaskGroup::State {
    Pool* pool = nullptr;  // the pool its tasks go to, fixed when the group is made
    std::deque<std::function<void()>> queued;
    size_t running = 0;
    bool inReady = false;  // listed in the pool's ready groups
    bool keepsFailures = true;
    std::exception_ptr failure;
    std::condition_variable settled;  // running reached 0 with nothing queued
};

namespace {

using State = TaskGroup::State;

unsigned machineThreads() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

class Pool {
public:
    explicit Pool(unsigned count) {
        m_loose.keepsFailures = false;
        for (unsigned i = 0; i < count; ++i) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error& error) {
                m_startError = error.what();
                break;
            }
        }
    }

    ~Pool() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    unsigned size() const { return unsigned(m_threads.size()); }

    void enqueue(State& group, std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            group.queued.push_back(std::move(task));
            if (!group.inReady) {
                // Listing the group may throw; then the task must not stay queued unseen.
                try {
                    m_ready.push_back(&group);
                } catch (...) {
                    group.queued.pop_back();
                    throw;
                }
                group.inReady = true;
            }
        }
        m_wake.notify_one();
    }

    void post(std::function<void()> task) {
        if (m_threads.empty())
            throw StartFailure("no worker thread could be started" +
                               (m_startError.empty() ? std::string() : ": " + m_startError));
        enqueue(m_loose, std::move(task));
    }

    void finishPosted() { join(m_loose); }

    // Runs the group's queued children here, waits for its running ones; the group's first failure.
    std::exception_ptr join(State& group) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!group.queued.empty()) {
                std::function<void()> task = take(group);
                lock.unlock();
                execute(group, task);
                lock.lock();
                finish(group);
                continue;
            }
            if (group.running == 0) break;
            group.settled.wait(lock);
        }
        return std::exchange(group.failure, nullptr);
    }

private:
    // With the mutex held: the group's oldest queued task, now counted as running.
    std::function<void()> take(State& group) {
        std::function<void()> task = std::move(group.queued.front());
        group.queued.pop_front();
        if (group.queued.empty() && group.inReady) {
            m_ready.erase(std::find(m_ready.begin(), m_ready.end(), &group));
            group.inReady = false;
        }
        ++group.running;
        return task;
    }

    // With the mutex held. The group may be gone as soon as the mutex is released after this.
    void finish(State& group) {
        if (--group.running == 0 && group.queued.empty()) group.settled.notify_all();
    }

    void execute(State& group, std::function<void()>& task) {
        try {
            task();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (group.keepsFailures && !group.failure) group.failure = std::current_exception();
        }
        task = nullptr;  // what the task holds goes before its group is told
    }

    void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_ready.empty(); });
            if (m_stopping) return;
            // Groups take turns, one task each, so that work started together shares the threads.
            State& group = *m_ready.front();
            std::function<void()> task = take(group);
            if (group.inReady) std::rotate(m_ready.begin(), m_ready.begin() + 1, m_ready.end());
            lock.unlock();
            execute(group, task);
            lock.lock();
            finish(group);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<State*> m_ready;  // groups with queued tasks, in turn
    State m_loose;               // posted tasks, joined by nobody
    bool m_stopping = false;
    std::string m_startError;
    std::vector<std::thread> m_threads;  // last: the threads start once everything else is built
};

std::mutex poolMutex;
std::atomic<Pool*> currentPool{nullptr};

// The pool is never destroyed at exit: a worker may still be running a posted task then.
Pool& pool() {
    if (Pool* p = currentPool.load(std::memory_order_acquire)) return *p;
    std::lock_guard lock(poolMutex);
    if (!currentPool.load()) currentPool.store(new Pool(machineThreads()));
    return *currentPool.load();
}

}  // namespace

unsigned threadCount() {
    return pool().size();
}

void setThreadCount(unsigned count) {
    std::lock_guard lock(poolMutex);
    delete currentPool.exchange(nullptr);
    currentPool.store(new Pool(count));
}

TaskGroup::TaskGroup() : m_state(std::make_unique<State>()) {
    m_state->pool = &pool();
}

TaskGroup::~TaskGroup() {
    m_state->pool->join(*m_state);
}

void TaskGroup::run(std::function<void()> task) {
    m_state->pool->enqueue(*m_state, std::move(task));
}

void TaskGroup::join() {
    if (std::exception_ptr failure = m_state->pool->join(*m_state)) std::rethrow_exception(failure);
}

void parallelFor(size_t count, const std::function<void(size_t)>& body, unsigned width) {
    const size_t calls = std::min<size_t>(count, width != 0 ? width : std::max(1u, threadCount()));
    if (calls <= 1) {
        for (size_t i = 0; i < count; ++i) body(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    auto loop = [&] {
        for (size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
            try {
                body(i);
            } catch (...) {
                stop = true;
                throw;
            }
        }
    };
    std::exception_ptr failure;
    TaskGroup group;
    try {
        for (size_t k = 1; k < calls; ++k) group.run(loop);
        loop();
    } catch (...) {
        failure = std::current_exception();
        stop = true;
    }
    try {
        group.join();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

void post(std::function<void()> task) {
    pool().post(std::move(task));
}

void finishPosted() {
    pool().finishPosted();
}

}  // namespace workers
