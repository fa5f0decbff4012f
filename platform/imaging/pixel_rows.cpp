/*
 * Turns one row of any validated picture into 8-bit RGBA for the encoders. hasAlpha answers from
 * the palette's alpha values, or else from the channel count. rowToRgba8 takes one of three
 * routes: a palette lookup, a plain copy when the row is already 8-bit RGBA, or convertRow.
 * convertRow expands each pixel by channel count, and in 16-bit pictures it narrows each sample
 * through to8.
 */
#include "imaging/pixel_rows.h"

#include <cstring>

namespace imaging::pixels {

namespace {

// Scales 0..65535 onto 0..255 with rounding, for example 32768 becomes 128 and 65535 becomes 255.
// The largest intermediate is about 16.7 million, so it fits in 32 bits.
uint8_t to8(uint16_t v) {
    return uint8_t((uint32_t(v) * 255 + 32767) / 65535);
}

template <typename Sample>
uint8_t sample8(const uint8_t* p, size_t i) {
    if constexpr (sizeof(Sample) == 1) {
        return p[i];
    } else {
        uint16_t v;
        // `i` counts samples, so the byte offset is i * 2; memcpy reads the value in host byte
        // order without an unaligned load.
        std::memcpy(&v, p + i * 2, 2);
        return to8(v);
    }
}

template <typename Sample>
void convertRow(const uint8_t* in, uint32_t width, uint8_t channels, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        const size_t i = size_t(x) * channels;
        switch (channels) {
            case 1:
                out[0] = out[1] = out[2] = sample8<Sample>(in, i);
                out[3] = 255;
                break;
            case 2:
                out[0] = out[1] = out[2] = sample8<Sample>(in, i);
                out[3] = sample8<Sample>(in, i + 1);
                break;
            case 3:
                out[0] = sample8<Sample>(in, i);
                out[1] = sample8<Sample>(in, i + 1);
                out[2] = sample8<Sample>(in, i + 2);
                out[3] = 255;
                break;
            // validatePicture allows at most 4 channels, so this case means RGBA.
            default:
                out[0] = sample8<Sample>(in, i);
                out[1] = sample8<Sample>(in, i + 1);
                out[2] = sample8<Sample>(in, i + 2);
                out[3] = sample8<Sample>(in, i + 3);
                break;
        }
    }
}

}  // namespace

bool hasAlpha(const Image& image) {
    if (image.hasPalette()) {
        for (const PaletteEntry& entry : *image.palette)
            if (entry.a != 255) return true;
        return false;
    }
    return image.channels == 2 || image.channels == 4;
}

void rowToRgba8(const Image& image, const Frame& frame, uint32_t y, uint8_t* out) {
    // Assumes frameBytes() holds exactly `height` equal rows, with no padding.
    const uint64_t rowBytes = image.frameBytes() / image.height;
    const uint8_t* in = frame.data.data() + rowBytes * y;
    if (image.hasPalette()) {
        const auto& palette = *image.palette;
        for (uint32_t x = 0; x < image.width; ++x, out += 4) {
            // Palette pictures hold 8-bit indices, one byte per pixel.
            const uint8_t index = in[x];
            if (index < palette.size()) {
                const PaletteEntry& e = palette[index];
                out[0] = e.r, out[1] = e.g, out[2] = e.b, out[3] = e.a;
            } else {
                out[0] = out[1] = out[2] = 0, out[3] = 255;
            }
        }
    } else if (image.bitDepth == 8) {
        if (image.channels == 4) {
            std::memcpy(out, in, size_t(image.width) * 4);
            return;
        }
        convertRow<uint8_t>(in, image.width, image.channels, out);
    } else {
        convertRow<uint16_t>(in, image.width, image.channels, out);
    }
}

}  // namespace imaging::pixels
