#include "imaging/memory_hints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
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
[[maybe_unused]] const bool largeBuffersMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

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

void releasePages(void* data, size_t size) {
#if defined(MADV_DONTNEED)
    adviseGranules(data, size, MADV_DONTNEED);
#else
    (void)data, (void)size;
#endif
}

}  // namespace imaging::detail

namespace imaging {

Bytes reservedBytes(size_t capacity) {
    Bytes bytes;
    bytes.reserve(capacity);
    detail::adviseHugePages(bytes.data(), bytes.capacity());
    return bytes;
}

}  // namespace imaging
