#pragma once

#include <cstddef>

namespace imaging::detail {

// Asks the kernel to back the whole 2 MiB pages inside a large buffer with huge pages before it is
// written. Under virtualisation the first touch of each 4 KiB page is costly, and a decoded picture
// is touched exactly once; huge pages cut that cost severalfold. A hint only: failures are ignored.
void adviseHugePages(void* data, size_t size);

// Advice for a buffer of at least `ownMappingBytes`, which has a mapping of its own: huge pages for
// all of it, and with `mapNow` its memory mapped at once, in one call. The page that holds the
// allocator's header is the buffer's too, so the advice starts there and no huge page is lost at the
// front.
void adviseOwnMapping(void* data, size_t size, bool mapNow);

// Buffers of this size or more get a mapping of their own from the allocator.
inline constexpr size_t ownMappingBytes = 1u << 20;

// Memory is given back in steps of this many bytes (a huge page).
inline constexpr size_t releaseGranule = 2u << 20;

// Gives the whole granules inside [data, data + size) back to the system; they read as zero if touched
// again.
void releasePages(void* data, size_t size);

}  // namespace imaging::detail
