#include "fixtures_failing_allocation.h"

#include <cstdlib>
#include <new>

#include "imaging/error.h"

namespace {

thread_local bool armed = false;
thread_local uint64_t made = 0;
thread_local uint64_t failing = UINT64_MAX;

void* allocate(std::size_t size) {
    if (armed && made++ == failing) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (armed && made++ == failing) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(alignment);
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

FailingAllocation::FailingAllocation(uint64_t failAt) {
    made = 0;
    failing = failAt;
    armed = true;
}

FailingAllocation::~FailingAllocation() {
    armed = false;
}

uint64_t FailingAllocation::allocations() const {
    return made;
}

FaultOutcomes failEachAllocation(const std::function<void()>& run) {
    FaultOutcomes outcomes;
    {
        FailingAllocation counting;
        run();
        outcomes.allocations = counting.allocations();
    }
    for (uint64_t i = 0; i < outcomes.allocations; ++i) {
        try {
            FailingAllocation failure(i);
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
