#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/neuquant.h"

namespace imaging::dither {

// One frame of 8-bit pixels, red, green and blue in the first three bytes of each pixel.
struct Source {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t pixelStride = 3;  // bytes from one pixel to the next; rows follow without padding
    int alphaOffset = -1;    // byte of alpha in a pixel, or -1 for opaque pixels
};

// Maps the frame to palette indices with Floyd-Steinberg error diffusion: every row is scanned
// left to right, and each pixel's error goes 7/16 to the right, 3/16 down-left, 5/16 down and
// 1/16 down-right. Pixels with alpha below 128 become `transparentIndex` and neither take nor
// pass on error. `emitRow` receives each finished row of `width` indices, top to bottom, one call
// at a time but from any of the up to `threads` pool threads the rows are spread over (the calling
// one among them); the indices are the same for any number of threads. What `emitRow` throws stops
// the other rows and is rethrown on the calling thread.
void floydSteinberg(const Source& source, const std::vector<neuquant::Rgb>& palette,
                    const neuquant::ColorIndex& index, int transparentIndex,
                    const std::function<void(const uint8_t* row)>& emitRow, unsigned threads);

}  // namespace imaging::dither
