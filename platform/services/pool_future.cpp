/*
 * Bridges the worker pool to Qt futures: a promise is started, its future returned, and the posted
 * job finishes it once the job has run.
 */
#include "services/pool_future.h"
#include "services/run_in_worker.h"

#include <memory>
#include <utility>

#include <QPromise>

#include "workers/pool.h"

namespace services::detail {

QFuture<void> startOnPool(std::function<void()> job) {
    // Shared, so the promise outlives this call inside the posted job.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    workers::post([promise, job = std::move(job)] {
        job();
        promise->finish();
    });
    return future;
}

}  // namespace services::detail

namespace services {

void finishBackgroundWork() {
    workers::finishPosted();
}

}  // namespace services
