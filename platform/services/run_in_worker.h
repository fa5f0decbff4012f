#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include "services/pool_future.h"

// The one way the application runs work in the background:
//
//     const std::optional<Bytes> jpg = co_await services::runInWorker(&convertBmpToJpg, bytes);
//
// Started and awaited on the UI thread. The function runs once on a thread of the worker pool, the
// one bounded pool that the codecs spread their stripes and frames over too, with its own copies
// of the arguments (taken by value here, moved into the worker), so it must not touch a widget, a
// controller or an observable. Its result is moved back to the awaiting coroutine, never copied on
// the UI thread. An exception thrown by the function stays in the worker until the co_await, which
// rethrows that same exception (its own type and message) on the UI thread; so does the co_await
// when the pool has no thread to run it (workers::StartFailure).
namespace services {

namespace detail {

// What one worker left behind for its awaiter: the result or the exception.
template <typename Result>
struct WorkerOutcome {
    std::optional<Result> value;
    std::exception_ptr error;
    Result take() {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct WorkerOutcome<void> {
    std::exception_ptr error;
    void take() {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace detail

// Waits for the functions still running in workers, and runs those not yet started. Called once, as
// the process ends (after the last window, before the statics go): a decode left running then would
// use the image plug-ins while they are being destroyed.
void finishBackgroundWork();

template <typename Function, typename... Args>
using WorkerResult = std::invoke_result_t<std::decay_t<Function>, std::decay_t<Args>...>;

template <typename Function, typename... Args>
QCoro::Task<WorkerResult<Function, Args...>> runInWorker(Function function, Args... args) {
    using Result = WorkerResult<Function, Args...>;
    auto outcome = std::make_shared<detail::WorkerOutcome<Result>>();
    auto job = [outcome, function = std::move(function),
                arguments = std::make_tuple(std::move(args)...)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                std::apply(function, std::move(arguments));
            } else {
                outcome->value.emplace(std::apply(function, std::move(arguments)));
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    // The pool takes a copyable job; the arguments may be move-only.
    auto shared = std::make_shared<decltype(job)>(std::move(job));
    const QFuture<void> done = detail::startOnPool([shared] { (*shared)(); });
    co_await done;
    co_return outcome->take();
}

}  // namespace services
