/*
 * Builds pictures whose frames are sized for all their pixels. Each builder checks the size
 * against the decode budget before any frame memory is taken, and frameBytes gives the per-frame
 * size that both builders use.
 */
#include "imaging/image.h"

#include "imaging/codecs.h"
#include "imaging/limits.h"

namespace imaging {

// A palette picture holds one byte index per pixel whatever its channels. Otherwise, for example,
// 100x50 RGBA at 16 bits gives 100*50*4*2 = 40000 bytes.
uint64_t Image::frameBytes() const {
    const uint64_t samples = hasPalette() ? 1 : channels;
    return uint64_t(width) * height * samples * (hasPalette() ? 1 : bitDepth / 8);
}

namespace {

Image reserveFrames(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth, uint32_t frameCount,
                    Bytes (*reserve)(size_t)) {
    checkBudget(width, height, channels, bitDepth / 8, frameCount);
    Image image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.bitDepth = bitDepth;
    image.frames.resize(frameCount);
    for (Frame& frame : image.frames) frame.data = reserve(image.frameBytes());
    return image;
}

}  // namespace

Image makeImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth, uint32_t frameCount) {
    Image image = reserveFrames(width, height, channels, bitDepth, frameCount, &bytesToFill);
    // The frame is sized and zeroed here, after the budget check in reserveFrames has passed.
    for (Frame& frame : image.frames) frame.data.assign(image.frameBytes(), 0);
    return image;
}

Image reserveImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth) {
    return reserveFrames(width, height, channels, bitDepth, 1, &reservedBytes);
}

}  // namespace imaging
