#include "imaging/transform.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/pixel_layout.h"
#include "imaging/samples.h"
#include "workers/pool.h"

namespace imaging {

namespace {

size_t pixelBytes(const Image& image) {
    return image.hasPalette() ? 1 : size_t(image.channels) * (image.bitDepth / 8);
}

bool needsOrientation(const Image& image) {
    return image.orientation >= 2 && image.orientation <= 8;
}

// Everything of `image` but its pixels, at width x height and as displayed: every frame's data is
// left empty for the caller to fill, so no whole picture is copied only to be overwritten.
Image emptyLike(const Image& image, uint32_t width, uint32_t height) {
    Image out;
    out.width = width;
    out.height = height;
    out.channels = image.channels;
    out.bitDepth = image.bitDepth;
    out.palette = image.palette;
    out.loopCount = image.loopCount;
    out.frames.resize(image.frames.size());
    for (size_t f = 0; f < image.frames.size(); ++f) out.frames[f].durationMs = image.frames[f].durationMs;
    return out;
}

// The stored orientation (EXIF values 2 to 8) applied to every frame; the result is as displayed.
Image applyOrientation(const Image& image) {
    const uint16_t o = image.orientation;
    const bool swap = o >= 5;
    const uint32_t w = image.width, h = image.height;
    Image out = emptyLike(image, swap ? h : w, swap ? w : h);
    const size_t pixel = pixelBytes(image);
    for (size_t f = 0; f < image.frames.size(); ++f) {
        const uint8_t* src = image.frames[f].data.data();
        out.frames[f].data.resize(out.frameBytes());
        uint8_t* dst = out.frames[f].data.data();
        for (uint32_t y = 0; y < out.height; ++y)
            for (uint32_t x = 0; x < out.width; ++x) {
                // The stored pixel shown at (x, y).
                uint32_t sx = x, sy = y;
                switch (o) {
                    case 2: sx = w - 1 - x; break;
                    case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                    case 4: sy = h - 1 - y; break;
                    case 5: sx = y, sy = x; break;
                    case 6: sx = y, sy = h - 1 - x; break;
                    case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                    case 8: sx = w - 1 - y, sy = x; break;
                }
                std::memcpy(dst + (size_t(y) * out.width + x) * pixel, src + (size_t(sy) * w + sx) * pixel,
                            pixel);
            }
    }
    return out;
}

// Nearest neighbour by pixel centres: target t takes source floor((t + 1/2) * source / target).
std::vector<uint32_t> nearestMap(uint32_t source, uint32_t target) {
    std::vector<uint32_t> map(target);
    for (uint32_t t = 0; t < target; ++t)
        map[t] = uint32_t((2 * uint64_t(t) + 1) * source / (2 * uint64_t(target)));
    return map;
}

Image resizeNearest(const Image& image, uint32_t width, uint32_t height) {
    Image out = emptyLike(image, width, height);
    const size_t pixel = pixelBytes(image);
    const std::vector<uint32_t> xs = nearestMap(image.width, width), ys = nearestMap(image.height, height);
    for (size_t f = 0; f < image.frames.size(); ++f) {
        std::vector<uint8_t> data(out.frameBytes());
        const uint8_t* src = image.frames[f].data.data();
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = src + size_t(ys[y]) * image.width * pixel;
            uint8_t* dst = data.data() + size_t(y) * width * pixel;
            for (uint32_t x = 0; x < width; ++x) std::memcpy(dst + x * pixel, row + xs[x] * pixel, pixel);
        }
        out.frames[f].data = std::move(data);
    }
    return out;
}

// Box filter weights along one axis. Target pixel t covers the source span [t * s / T, (t + 1) * s / T);
// in units of 1 / T source pixels that is [t * s, (t + 1) * s), and source pixel i covers [i * T, (i + 1) *
// T). The weights are the integer overlaps, so they sum to s for every target pixel and the average is exact.
struct BoxWeights {
    std::vector<uint32_t> first;    // first source pixel of each target pixel
    std::vector<uint32_t> offsets;  // where each target pixel's weights start in `weights`
    std::vector<uint32_t> weights;
};

BoxWeights boxWeights(uint32_t source, uint32_t target) {
    BoxWeights box;
    box.first.resize(target);
    box.offsets.resize(target + 1);
    for (uint32_t t = 0; t < target; ++t) {
        const uint64_t begin = uint64_t(t) * source, end = begin + source;
        const uint32_t i0 = uint32_t(begin / target), i1 = uint32_t((end - 1) / target);
        box.first[t] = i0;
        box.offsets[t] = uint32_t(box.weights.size());
        for (uint32_t i = i0; i <= i1; ++i) {
            const uint64_t lo = std::max<uint64_t>(begin, uint64_t(i) * target);
            const uint64_t hi = std::min<uint64_t>(end, uint64_t(i + 1) * target);
            box.weights.push_back(uint32_t(hi - lo));
        }
    }
    box.offsets[target] = uint32_t(box.weights.size());
    return box;
}

Image resizeAverage(const Image& image, uint32_t width, uint32_t height) {
    Image out = emptyLike(image, width, height);
    const uint32_t channels = image.channels, bytes = image.bitDepth / 8;
    const BoxWeights bx = boxWeights(image.width, width), by = boxWeights(image.height, height);
    // Horizontal sums of every source row: at most 65535 * sourceWidth, inside 32 bits.
    uint64_t sumsSize = 0;
    if (!checkedMul(uint64_t(width) * channels, image.height, sumsSize) || sumsSize > maxDecodedBytes / 4)
        throw ImageError(ErrorCode::TooLarge, "resize: intermediate picture over the limit");
    const uint64_t denominator = uint64_t(image.width) * image.height;
    // Frames are resized apart, several at once over the pool.
    workers::parallelFor(image.frames.size(), [&](size_t f) {
        std::vector<uint32_t> sums(sumsSize);
        const uint8_t* src = image.frames[f].data.data();
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint8_t* row = src + size_t(y) * image.width * channels * bytes;
            uint32_t* sumRow = sums.data() + size_t(y) * width * channels;
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t c = 0; c < channels; ++c) {
                    uint32_t sum = 0;
                    for (uint32_t k = bx.offsets[x], i = bx.first[x]; k < bx.offsets[x + 1]; ++k, ++i)
                        sum += bx.weights[k] *
                               detail::loadSample(row + (size_t(i) * channels + c) * bytes, bytes);
                    sumRow[size_t(x) * channels + c] = sum;
                }
        }
        std::vector<uint8_t> data(out.frameBytes());
        for (uint32_t y = 0; y < height; ++y)
            for (size_t xc = 0; xc < size_t(width) * channels; ++xc) {
                uint64_t sum = 0;
                for (uint32_t k = by.offsets[y], i = by.first[y]; k < by.offsets[y + 1]; ++k, ++i)
                    sum += uint64_t(by.weights[k]) * sums[size_t(i) * width * channels + xc];
                const uint16_t v = uint16_t((sum + denominator / 2) / denominator);
                detail::storeSample(data.data() + (size_t(y) * width * channels + xc) * bytes, bytes, v);
            }
        out.frames[f].data = std::move(data);
    });
    return out;
}

}  // namespace

Image resize(const Image& image, uint32_t width, uint32_t height, Interpolation interpolation) {
    detail::validatePicture(image);
    checkBudget(width, height, image.hasPalette() ? 1 : image.channels,
                image.hasPalette() ? 1 : image.bitDepth / 8, image.frames.size());
    // Only a picture that is not shown as stored is turned first; otherwise the source is read in place.
    std::optional<Image> turned;
    if (needsOrientation(image)) turned = applyOrientation(image);
    const Image& source = turned ? *turned : image;
    if (source.width == width && source.height == height) {
        if (turned) return std::move(*turned);
        Image copy = image;
        copy.orientation = 1;
        return copy;
    }
    if (interpolation == Interpolation::Nearest || source.hasPalette())
        return resizeNearest(source, width, height);
    return resizeAverage(source, width, height);
}

}  // namespace imaging
