#include "imaging/memory_hints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "imaging/codecs.h"

namespace imaging::detail {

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
