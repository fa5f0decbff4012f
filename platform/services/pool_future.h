#pragma once

#include <functional>

#include <QFuture>

namespace services::detail {

// Runs `job` on the worker pool that the codecs' own parallel work shares (workers/pool.h), so that
// background jobs and the stripes and frames inside them are bounded together. The future finishes,
// from the pool thread, once `job` has returned; `job` must not throw. Raises workers::StartFailure
// when the pool has no thread to run it on.
QFuture<void> startOnPool(std::function<void()> job);

}  // namespace services::detail
