#include "imaging/memory_hints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "imaging/codecs.h"

namespace imaging::detail {

#if defined(__GLIBC__)
namespace {

// Picture buffers are large, and a conversion makes them on one pool thread and frees them on
// another. glibc raises its mmap threshold each time such a buffer is freed, so later ones come from
// the arena of the thread that asks, which keeps the memory after they are freed: a long conversion
// ends up holding a page's buffers in every thread's arena (a 300-page document through the TIFF
// PDF row: 300 MB, against 93 MB for 3 pages). A fixed threshold keeps every buffer of 1 MiB or more
// a mapping of its own, given back to the system as soon as it is freed.
[[maybe_unused]] const bool largeBuffersMapped = mallopt(M_MMAP_THRESHOLD, int(ownMappingBytes)) == 1;

}  // namespace
#endif

#if defined(__linux__)
namespace {

// Gives `advice` for the whole granules inside [data, data + size): huge-page advice only takes
// whole huge pages, and memory given back must not take neighbours' bytes with it.
void adviseGranules(void* data, size_t size, int advice) {
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + releaseGranule - 1) & ~(releaseGranule - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(releaseGranule - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace
#endif

void adviseHugePages(void* data, size_t size) {
#if defined(MADV_HUGEPAGE)
    adviseGranules(data, size, MADV_HUGEPAGE);
#else
    (void)data, (void)size;
#endif
}

void adviseOwnMapping(void* data, size_t size, bool mapNow) {
#if defined(__linux__)
    static const uintptr_t pageMask = uintptr_t(sysconf(_SC_PAGESIZE)) - 1;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~pageMask;
    const size_t length = ((reinterpret_cast<uintptr_t>(data) + size + pageMask) & ~pageMask) - begin;
    madvise(reinterpret_cast<void*>(begin), length, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // Under virtualisation each fault is a trip out of the guest: a 17 MB page image took 5.4 ms to
    // fault in small pages, 2 ms as huge pages on first touch (the header's page is small all the
    // same) and 1 ms mapped in one call.
    if (mapNow) madvise(reinterpret_cast<void*>(begin), length, MADV_POPULATE_WRITE);
#endif
#else
    (void)data, (void)size, (void)mapNow;
#endif
}

void releasePages(void* data, size_t size) {
#if defined(MADV_DONTNEED)
    adviseGranules(data, size, MADV_DONTNEED);
#else
    (void)data, (void)size;
#endif
}

}  // namespace imaging::detail

namespace imaging {

namespace {

Bytes reserved(size_t capacity, bool mapNow) {
    Bytes bytes;
    bytes.reserve(capacity);
    if (bytes.capacity() >= detail::ownMappingBytes)
        detail::adviseOwnMapping(bytes.data(), bytes.capacity(), mapNow);
    return bytes;
}

}  // namespace

Bytes reservedBytes(size_t capacity) {
    return reserved(capacity, false);
}

Bytes bytesToFill(size_t capacity) {
    return reserved(capacity, true);
}

}  // namespace imaging
