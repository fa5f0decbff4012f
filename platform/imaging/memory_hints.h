#pragma once

#include <cstddef>

namespace imaging::detail {

// Asks the kernel to back the whole 2 MiB pages inside a large buffer with huge pages before it is
// written. Under virtualisation the first touch of each 4 KiB page is costly, and a decoded picture
// is touched exactly once; huge pages cut that cost severalfold. A hint only: failures are ignored.
void adviseHugePages(void* data, size_t size);

}  // namespace imaging::detail
