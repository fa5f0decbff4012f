/*
 * Replaces the test binary's global operator new and delete with versions built on malloc,
 * aligned_alloc and free. While armed, every request of at least `smallest` bytes is counted, and
 * the one whose count equals `failing` throws std::bad_alloc. FailingAllocation arms the counter
 * for its lifetime. failEachAllocation runs a callable once with nothing failing to learn how many
 * counted allocations it makes, then once per index with that allocation failing, and tallies how
 * each run ended.
 */
#include "fixtures_failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "imaging/error.h"

namespace {

std::atomic<bool> armed = false;
std::atomic<uint64_t> made = 0;
uint64_t failing = UINT64_MAX;  // written only while disarmed
std::size_t smallest = 0;

bool failsNow(std::size_t size) {
    // The increment comes last in the &&, so requests below `smallest`, or made while disarmed,
    // leave the count unchanged; with `failing` at UINT64_MAX no request fails.
    return armed.load(std::memory_order_relaxed) && size >= smallest && made++ == failing;
}

void* allocate(std::size_t size) {
    if (failsNow(size)) throw std::bad_alloc();
    // A zero-byte request still gets a distinct non-null block through malloc(1).
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (failsNow(size)) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so 10 bytes at alignment 64
    // become 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace imaging::test {

FailingAllocation::FailingAllocation(uint64_t failAt, size_t minimumBytes) {
    made = 0;
    failing = failAt;
    smallest = minimumBytes;
    armed = true;
}

FailingAllocation::~FailingAllocation() {
    armed = false;
}

uint64_t FailingAllocation::allocations() const {
    return made;
}

FaultOutcomes failEachAllocation(const std::function<void()>& run, size_t minimumBytes) {
    FaultOutcomes outcomes;
    {
        // A first run in which nothing fails gives the number of counted allocations, and so the
        // number of runs that follow.
        FailingAllocation counting(UINT64_MAX, minimumBytes);
        run();
        outcomes.allocations = counting.allocations();
    }
    for (uint64_t i = 0; i < outcomes.allocations; ++i) {
        try {
            // The guard is declared inside the try, so it is destroyed during unwinding and is
            // disarmed before a handler runs; exceptions of other types leave this function.
            FailingAllocation failure(i, minimumBytes);
            run();
            ++outcomes.completed;
        } catch (const ImageError&) {
            ++outcomes.imageErrors;
        } catch (const std::bad_alloc&) {
            ++outcomes.badAllocs;
        }
    }
    return outcomes;
}

}  // namespace imaging::test
