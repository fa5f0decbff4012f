/*
 * Swallows anything the awaited task throws and prints one stderr line; exceptions not derived
 * from std::exception print without any text.
 */
#include "frame/unhandled_errors.h"

#include <cstdio>
#include <exception>

namespace morphello {

QCoro::Task<> reportUnhandledErrors(QCoro::Task<> job) {
    try {
        co_await job;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Unhandled error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled error\n");
    }
}

}  // namespace morphello
