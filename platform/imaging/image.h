#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

// One colour table entry; alpha is 255 for opaque entries.
struct PaletteEntry {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const PaletteEntry&) const = default;
};

// One full-canvas frame. Samples are interleaved row by row without padding:
// width * height * channels samples of bitDepth bits (16-bit samples in native byte order),
// or, for a palette picture, one 8-bit palette index per pixel.
struct Frame {
    std::vector<uint8_t> data;
    uint32_t durationMs = 0;  // display time of this frame in an animation
};

// A decoded picture. Animated sources are composited by their decoder, so every frame covers
// the whole canvas and encoders never see disposal or blending rules.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 4;  // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA (for a palette picture: the palette's)
    uint8_t bitDepth = 8;  // 8 or 16
    std::optional<std::vector<PaletteEntry>> palette;
    std::vector<Frame> frames;  // at least one
    uint16_t orientation = 1;   // EXIF orientation, 1 = as stored
    uint32_t loopCount = 0;     // animation repeats, 0 = for ever

    bool hasPalette() const { return palette.has_value(); }
    // Bytes of one frame's pixel data.
    uint64_t frameBytes() const;
};

// Makes a picture with `frameCount` zeroed frames, after checking its size against the decode budget.
Image makeImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth = 8,
                uint32_t frameCount = 1);

// Makes a picture with one empty frame that has room for all its pixels, after checking its size
// against the decode budget, for a decoder that appends the rows as they come: memory is touched only
// as data arrives.
Image reserveImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth = 8);

}  // namespace imaging
