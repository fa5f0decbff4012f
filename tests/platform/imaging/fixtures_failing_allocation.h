#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Allocation failures on demand, for showing that an exception raised inside a C library's callback
// comes back as an ImageError instead of unwinding through the library. While a FailingAllocation is
// alive, the test binary's operator new counts the allocations of at least `minimumBytes` (on every
// thread: callbacks may run on a library's or the pool's threads) and throws std::bad_alloc for the
// one it names.
namespace imaging::test {

class FailingAllocation {
public:
    // Fails the allocation of index `failAt` (0: the first one made from now on); never, by default.
    explicit FailingAllocation(uint64_t failAt = UINT64_MAX, size_t minimumBytes = 0);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    uint64_t allocations() const;  // made so far, the failed one included
};

// How the runs of `run` ended, one run for each allocation of at least `minimumBytes` it makes, that
// allocation failing.
struct FaultOutcomes {
    uint64_t allocations = 0;  // in a run where none fails
    uint64_t imageErrors = 0;
    uint64_t badAllocs = 0;
    uint64_t completed = 0;  // the failure was absorbed and the run ended normally
};
FaultOutcomes failEachAllocation(const std::function<void()>& run, size_t minimumBytes = 0);

}  // namespace imaging::test
