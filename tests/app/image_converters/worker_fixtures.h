#pragma once

#include <cstdint>
#include <vector>

#include "imaging/codecs.h"
#include "imaging/image.h"

// Small pictures and source files that the worker tests make for themselves.

// A smooth colour gradient with a distinct value in every channel.
imaging::Image gradientPicture(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth = 8);

// One colour over the whole picture, one frame per colour (an animation when there are several).
// Colours are 8-bit RGBA; pictures with fewer channels take what they hold of it.
imaging::Image solidFrames(uint32_t width, uint32_t height, uint8_t channels,
                           const std::vector<imaging::PaletteEntry>& colours);

// The picture written in `format` by the library's own encoder (JPEG at quality 100, 4:4:4).
imaging::Bytes sourceFile(imaging::Format format, const imaging::Image& picture);

// An icon file with one PNG-coded image per picture, each at its own size.
imaging::Bytes iconFile(const std::vector<imaging::Image>& pictures);

// The RGBA value of pixel (x, y) of frame `frame`, whatever the picture's layout (8-bit pictures).
imaging::PaletteEntry pixelAt(const imaging::Image& picture, uint32_t x, uint32_t y, size_t frame = 0);

// True when every channel differs by at most `tolerance`.
bool near(const imaging::PaletteEntry& a, const imaging::PaletteEntry& b, int tolerance);
