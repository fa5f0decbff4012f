#pragma once

#include <cstdint>

#include "imaging/image.h"

// Helpers of the picture operations (channels.cpp, draw.cpp, resize.cpp, the encoders).
namespace imaging::detail {

// ImageError(Invalid) unless the picture has a size, 1 to 4 channels, 8 or 16 bits, a palette of 1 to
// 256 entries with 8-bit indices inside it (if any), and at least one frame of exactly frameBytes().
void validatePicture(const Image& image);

// The first `frameCount` frames (all when larger) with `channels` channels at `bitDepth` bits.
// A palette picture is expanded first; added alpha is opaque; colour to grey by luma.
Image convertLayout(const Image& image, uint8_t channels, uint8_t bitDepth, size_t frameCount = SIZE_MAX);

}  // namespace imaging::detail
