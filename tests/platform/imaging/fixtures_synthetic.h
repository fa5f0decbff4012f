#pragma once

#include <cstdint>
#include <string>

#include "imaging/codecs.h"

// Pictures and helpers the codec tests make for themselves.
namespace imaging::synthetic {

// A smooth two-way gradient with a little per-pixel texture, every channel different, alpha varying
// too: lossy codecs keep it close, lossless ones must keep it exactly.
Image pattern(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth = 8);

// Sample `c` of pixel (x, y) of the first frame, widened to 16 bits for either depth.
uint16_t sampleAt(const Image& image, uint32_t x, uint32_t y, uint8_t c);

// The largest absolute difference between two pictures of the same layout (first frames).
int maxDifference(const Image& a, const Image& b);

// Lower-case hexadecimal MD5 of the bytes.
std::string md5Hex(ByteView bytes);

}  // namespace imaging::synthetic
