#pragma once

#include <cstddef>
#include <cstdint>

// Reversing the PNG row filters, and the byte order of 16-bit samples.
namespace imaging::png {

enum Filter : uint8_t { FilterNone = 0, FilterSub = 1, FilterUp = 2, FilterAverage = 3, FilterPaeth = 4 };

// Reverses the filter of one row of `rowBytes` bytes. `bpp` is the bytes of one whole pixel, 1 for
// depths below 8 bits. `prev` is the previous unfiltered row (all zeros for the first row) and must
// not overlap `out`. `out` may be `in` itself or lie before it in the same buffer, so that rows can be
// compacted towards the front while they are unfiltered. False for an unknown filter type.
bool unfilterRow(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t rowBytes,
                 uint32_t bpp);

// Unfilters a whole picture of `height` rows, each stored behind its filter byte from `data` on, and
// moves row y to data + y * rowBytes: the picture ends up without filter bytes at the front of the same
// buffer. False for an unknown filter type.
bool unfilterInPlace(uint8_t* data, size_t rowBytes, uint32_t height, uint32_t bpp);

// Turns `count` big-endian 16-bit samples into native order, in place.
void bigEndianToNative16(uint8_t* samples, size_t count);

}  // namespace imaging::png
