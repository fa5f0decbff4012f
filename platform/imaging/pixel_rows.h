#pragma once

#include <cstdint>

#include "imaging/image.h"

// Row access shared by the encoders that need 8-bit RGBA whatever the picture holds.
namespace imaging::pixels {

// True when the picture can hold pixels that are not opaque: an alpha channel, or a palette entry
// with alpha below 255.
bool hasAlpha(const Image& image);

// Row `y` of `frame` as width * 4 bytes of 8-bit RGBA: grey expanded, 16-bit samples rounded to
// 8 bits, palette indices looked up (an index past the palette reads as opaque black), missing
// alpha opaque. The picture must have passed detail::validatePicture.
void rowToRgba8(const Image& image, const Frame& frame, uint32_t y, uint8_t* out);

}  // namespace imaging::pixels
