/*
 * Converts pictures between layouts: palette, grey, grey+alpha, RGB or RGBA sources at 8 or 16
 * bits to any channel count from 1 to 4 and either depth. Each source pixel passes through an Rgba
 * of raw samples in the source depth. convertFrom picks the reader for the source layout,
 * convertFrame picks the writer for the target and rescales each sample from source to target
 * depth as it stores it. validatePicture checks sizes, frame lengths and palette indices before
 * any conversion reads the data.
 */
#include "imaging/pixel_layout.h"

#include <algorithm>
#include <string>

#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/samples.h"
#include "imaging/transform.h"

namespace imaging {

namespace detail {

namespace {

[[noreturn]] void invalid(const std::string& what) {
    throw ImageError(ErrorCode::Invalid, "picture: " + what);
}

// Channels held in the source's sample range, e.g. 0 to 255 for 8-bit samples.
struct Rgba {
    uint32_t r, g, b, a;
};

// One frame from any layout to any other. The pixel readers and writers are lambdas chosen once per
// frame, so the per-pixel loop is specialised for each pair.
template <typename Read, typename Write>
void convertPixels(size_t count, Read read, Write write) {
    for (size_t i = 0; i < count; ++i) write(i, read(i));
}

template <typename Write>
void convertFrom(const Image& image, const uint8_t* src, size_t count, Write write) {
    const uint32_t bytes = image.bitDepth / 8;
    // Sample c of pixel i, read as 1 or 2 bytes from interleaved data.
    auto at = [&](size_t i, uint32_t c) {
        return uint32_t(loadSample(src + (i * image.channels + c) * bytes, bytes));
    };
    if (image.hasPalette()) {
        const auto& palette = *image.palette;
        convertPixels(
            count,
            [&](size_t i) {
                // Palette sources hold one index byte per pixel.
                const PaletteEntry& e = palette[src[i]];
                return Rgba{e.r, e.g, e.b, e.a};
            },
            write);
        return;
    }
    // Layouts without alpha use max as their alpha.
    const uint32_t max = sampleMax(image.bitDepth);
    switch (image.channels) {
        case 1:
            convertPixels(
                count,
                [&](size_t i) {
                    uint32_t v = at(i, 0);
                    return Rgba{v, v, v, max};
                },
                write);
            break;
        case 2:
            convertPixels(
                count,
                [&](size_t i) {
                    uint32_t v = at(i, 0);
                    return Rgba{v, v, v, at(i, 1)};
                },
                write);
            break;
        case 3:
            convertPixels(
                count,
                [&](size_t i) {
                    return Rgba{at(i, 0), at(i, 1), at(i, 2), max};
                },
                write);
            break;
        // Four channels read as RGBA; validatePicture has already limited channels to 1 to 4.
        default:
            convertPixels(
                count,
                [&](size_t i) {
                    return Rgba{at(i, 0), at(i, 1), at(i, 2), at(i, 3)};
                },
                write);
            break;
    }
}

void convertFrame(const Image& from, const uint8_t* src, const Image& to, uint8_t* dst) {
    const size_t count = size_t(from.width) * from.height;
    // Palette entries hold 8-bit values, so a palette source rescales from 8 whatever its bitDepth
    // says.
    const uint32_t fromDepth = from.hasPalette() ? 8 : from.bitDepth;
    const uint32_t toDepth = to.bitDepth;
    const uint32_t bytes = toDepth / 8;
    auto put = [&](size_t i, uint32_t c, uint32_t v) {
        storeSample(dst + (i * to.channels + c) * bytes, bytes,
                    rescaleSample(uint16_t(v), fromDepth, toDepth));
    };
    switch (to.channels) {
        case 1:
            // To grey, colour is reduced through luminance; alpha survives only with 2 channels.
            convertFrom(from, src, count, [&](size_t i, Rgba p) { put(i, 0, luminance(p.r, p.g, p.b)); });
            break;
        case 2:
            convertFrom(from, src, count, [&](size_t i, Rgba p) {
                put(i, 0, luminance(p.r, p.g, p.b));
                put(i, 1, p.a);
            });
            break;
        case 3:
            convertFrom(from, src, count,
                        [&](size_t i, Rgba p) { put(i, 0, p.r), put(i, 1, p.g), put(i, 2, p.b); });
            break;
        default:
            convertFrom(from, src, count, [&](size_t i, Rgba p) {
                put(i, 0, p.r), put(i, 1, p.g), put(i, 2, p.b), put(i, 3, p.a);
            });
            break;
    }
}

}  // namespace

void validatePicture(const Image& image) {
    if (image.width == 0 || image.height == 0) invalid("no pixels");
    if (image.channels < 1 || image.channels > 4) invalid("channels out of range");
    if (image.bitDepth != 8 && image.bitDepth != 16) invalid("samples are neither 8 nor 16 bits");
    if (image.frames.empty()) invalid("no frames");
    uint64_t bytes = 0;
    // A palette picture stores one byte per pixel whatever its channels and depth.
    const uint64_t samples = image.hasPalette() ? 1 : uint64_t(image.channels) * (image.bitDepth / 8);
    // E.g. 100x50 RGBA at 16 bits needs 5000 * 8 = 40000 bytes per frame.
    if (!checkedMul(uint64_t(image.width) * image.height, samples, bytes)) invalid("size overflows");
    for (const Frame& frame : image.frames)
        if (frame.data.size() != bytes) invalid("frame data does not match the size");
    if (image.hasPalette()) {
        const size_t entries = image.palette->size();
        if (entries == 0 || entries > 256) invalid("palette size out of range");
        for (const Frame& frame : image.frames)
            if (*std::max_element(frame.data.begin(), frame.data.end()) >= entries)
                invalid("palette index out of range");
    }
}

Image convertLayout(const Image& image, uint8_t channels, uint8_t bitDepth, size_t frameCount) {
    validatePicture(image);
    if (channels < 1 || channels > 4) invalid("channels out of range");
    if (bitDepth != 8 && bitDepth != 16) invalid("samples are neither 8 nor 16 bits");
    // Only the first frameCount frames are converted, or all of them when fewer exist.
    const size_t frames = std::min(frameCount, image.frames.size());
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.channels = channels;
    out.bitDepth = bitDepth;
    out.orientation = image.orientation;
    out.loopCount = image.loopCount;
    // The budget is checked before any frame is allocated.
    checkBudget(out.width, out.height, channels, bitDepth / 8, frames);
    out.frames.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        out.frames[f].durationMs = image.frames[f].durationMs;
        out.frames[f].data.resize(out.frameBytes());
        convertFrame(image, image.frames[f].data.data(), out, out.frames[f].data.data());
    }
    return out;
}

}  // namespace detail

Image convertChannels(const Image& image, uint8_t channels) {
    // A non-palette picture already at the wanted channel count is returned as is, at its own
    // depth, after validation.
    if (!image.hasPalette() && image.channels == channels) {
        detail::validatePicture(image);
        return image;
    }
    // Palette pictures are always converted, at 8 bits, since their entries are 8-bit.
    return detail::convertLayout(image, channels, image.hasPalette() ? 8 : image.bitDepth);
}

}  // namespace imaging
