#pragma once

#include <cstdint>

#include "imaging/image.h"

// Operations on decoded pictures. Pure functions of their arguments, callable from any thread.
namespace imaging {

enum class Interpolation { Nearest, Average };

// Every frame resized to width x height. The stored orientation is applied first (the result has
// orientation 1); a palette picture is resized by nearest neighbour whatever is asked; a picture
// already at the target size (after orientation) is returned as an unchanged copy.
Image resize(const Image& image, uint32_t width, uint32_t height, Interpolation interpolation);

// The same picture with `channels` channels (1 to 4). Added alpha is opaque (the sample maximum);
// a palette picture is expanded first.
Image convertChannels(const Image& image, uint8_t channels);

struct Color {
    uint16_t r = 0, g = 0, b = 0, a = 255;  // in the picture's sample range (0..255 or 0..65535)
};

// Every pixel of every frame set to `color` (the channels the picture has).
void fill(Image& image, Color color);

// `src`'s first frame drawn over `dst`'s frames with its top-left corner at (x, y), blended by
// src's alpha; the parts that fall outside `dst` are clipped.
void compositeOver(Image& dst, const Image& src, int32_t x, int32_t y);

}  // namespace imaging
