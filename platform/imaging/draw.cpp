/*
 * Fills every frame of a picture with one colour, and blends one picture over another with alpha.
 * fill encodes a single pixel once, as a palette index or as samples in the picture's channel
 * layout and depth, then copies it across each frame's data. compositeOver takes the destination
 * out of palette form, converts the source to the destination's layout with an alpha channel,
 * clips the placement to the destination, and blends the source's first frame into every
 * destination frame.
 */
#include "imaging/transform.h"

#include <algorithm>
#include <cstring>

#include "imaging/error.h"
#include "imaging/pixel_layout.h"
#include "imaging/samples.h"

namespace imaging {

void fill(Image& image, Color color) {
    detail::validatePicture(image);
    std::vector<uint8_t> pixel;
    if (image.hasPalette()) {
        // The nearest the palette can do: an existing entry of that colour, or a new one.
        auto& palette = *image.palette;
        const PaletteEntry wanted{uint8_t(color.r), uint8_t(color.g), uint8_t(color.b), uint8_t(color.a)};
        auto it = std::find(palette.begin(), palette.end(), wanted);
        if (it == palette.end()) {
            if (palette.size() >= 256) throw ImageError(ErrorCode::Invalid, "fill: palette is full");
            it = palette.insert(palette.end(), wanted);
            // A new entry that is not fully opaque makes the picture report four channels, so that
            // its alpha counts.
            if (wanted.a != 255) image.channels = 4;
        }
        pixel.push_back(uint8_t(it - palette.begin()));
    } else {
        const uint32_t bytes = image.bitDepth / 8;
        const uint16_t grey = detail::luminance(color.r, color.g, color.b);
        // Rows are picked by channel count minus one: grey, grey with alpha, RGB, RGBA. Grey is
        // the luminance of the colour.
        const uint16_t samples[4][4] = {
            {grey}, {grey, color.a}, {color.r, color.g, color.b}, {color.r, color.g, color.b, color.a}};
        pixel.resize(size_t(image.channels) * bytes);
        for (uint32_t c = 0; c < image.channels; ++c)
            detail::storeSample(pixel.data() + c * bytes, bytes, samples[image.channels - 1][c]);
    }
    for (Frame& frame : image.frames)
        for (size_t offset = 0; offset < frame.data.size(); offset += pixel.size())
            std::memcpy(frame.data.data() + offset, pixel.data(), pixel.size());
}

void compositeOver(Image& dst, const Image& src, int32_t x, int32_t y) {
    detail::validatePicture(dst);
    detail::validatePicture(src);
    // A palette destination is first turned into direct samples, since blending works on sample
    // values rather than on indices.
    if (dst.hasPalette()) dst = convertChannels(dst, dst.channels);

    // The source in the destination's colour layout and depth, with alpha.
    const bool dstAlpha = dst.channels == 2 || dst.channels == 4;
    // The source always carries alpha. For example, an RGB destination (3 channels) takes an RGBA
    // source, and a grey destination takes grey with alpha.
    const uint8_t srcChannels = dstAlpha ? dst.channels : uint8_t(dst.channels + 1);
    const bool sameLayout = !src.hasPalette() && src.channels == srcChannels && src.bitDepth == dst.bitDepth;
    Image converted;
    if (!sameLayout) converted = detail::convertLayout(src, srcChannels, dst.bitDepth, 1);
    const Image& over = sameLayout ? src : converted;

    // Clip to the destination, in 64 bits so that far-off offsets cannot wrap.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    // For example, x = -10 with a 30-wide source on a 100-wide destination gives left 0 and right
    // min(100, 20) = 20.
    const int64_t right = std::min<int64_t>(dst.width, int64_t(x) + over.width);
    const int64_t bottom = std::min<int64_t>(dst.height, int64_t(y) + over.height);
    if (left >= right || top >= bottom) return;

    const uint32_t bytes = dst.bitDepth / 8;
    const uint64_t max = detail::sampleMax(dst.bitDepth);
    const uint32_t colours = dstAlpha ? dst.channels - 1u : dst.channels;
    const size_t dstPixel = size_t(dst.channels) * bytes, srcPixel = size_t(srcChannels) * bytes;
    const uint8_t* srcData = over.frames[0].data.data();
    for (Frame& frame : dst.frames)
        for (int64_t row = top; row < bottom; ++row) {
            // The source row is row - y and the source column is left - x, both non-negative after
            // clipping.
            const uint8_t* s = srcData + (size_t(row - y) * over.width + size_t(left - x)) * srcPixel;
            uint8_t* d = frame.data.data() + (size_t(row) * dst.width + size_t(left)) * dstPixel;
            for (int64_t col = left; col < right; ++col, s += srcPixel, d += dstPixel) {
                // Alpha is the sample after the colour samples.
                const uint64_t sa = detail::loadSample(s + colours * bytes, bytes);
                if (sa == 0) continue;
                if (sa == max) {
                    // Only dstPixel bytes are copied. Without destination alpha, that is the
                    // colours alone and the source alpha is dropped.
                    std::memcpy(d, s, dstPixel);
                    continue;
                }
                // Non-premultiplied "over"; on an opaque destination it reduces to a plain mix.
                const uint64_t da = dstAlpha ? detail::loadSample(d + colours * bytes, bytes) : max;
                // For 8 bits, sa = 128 and da = 255 give 128*255 + 255*127 = 65025, which is 255
                // times max. The value is never zero here, because sa > 0.
                const uint64_t outAlpha = sa * max + da * (max - sa);  // the result's alpha times max
                for (uint32_t c = 0; c < colours; ++c) {
                    const uint64_t sc = detail::loadSample(s + c * bytes, bytes);
                    const uint64_t dc = detail::loadSample(d + c * bytes, bytes);
                    // Adding half the divisor rounds to the nearest value instead of truncating.
                    const uint64_t v = (sc * sa * max + dc * da * (max - sa) + outAlpha / 2) / outAlpha;
                    detail::storeSample(d + c * bytes, bytes, uint16_t(v));
                }
                // Dividing back by max with rounding gives the stored alpha. For example, (65025 +
                // 127) / 255 = 255.
                if (dstAlpha)
                    detail::storeSample(d + colours * bytes, bytes, uint16_t((outAlpha + max / 2) / max));
            }
        }
}

}  // namespace imaging
