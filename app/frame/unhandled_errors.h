#pragma once

#include <QCoro/QCoroTask>

namespace morphello {

// Awaits `job`, which a tap started and nobody else waits for. An error that `job` raises is not
// handled anywhere: it ends here, as one line on the console ("Unhandled error: " + its text), and
// the interface goes on. UI thread.
QCoro::Task<> reportUnhandledErrors(QCoro::Task<> job);

}  // namespace morphello
