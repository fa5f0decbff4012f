/*
 * Checks a picture's claimed size before any decoder allocates it. checkBudget throws ImageError
 * (TooLarge, or Damaged for a zero side) when the sides, pixels per frame, frame count, animation
 * pixels or decoded bytes pass their limits, or when the decoded bytes are too many for the source
 * file's size. Every product goes through the overflow-checked helpers, so a wrapped value cannot
 * slip under a limit.
 */
#include "imaging/limits.h"

#include <string>

#include "imaging/error.h"

namespace imaging {

bool checkedMul(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

bool checkedAdd(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}

void checkBudget(uint64_t width, uint64_t height, uint64_t channels, uint64_t bytesPerSample, uint64_t frames,
                 std::optional<uint64_t> sourceBytes) {
    auto refuse = [&](const char* what) {
        throw ImageError(ErrorCode::TooLarge, std::string("picture too large: ") + what + " (" +
                                                  std::to_string(width) + " x " + std::to_string(height) +
                                                  ", " + std::to_string(frames) + " frames)");
    };
    if (width == 0 || height == 0) throw ImageError(ErrorCode::Damaged, "picture has no pixels");
    if (width > maxDimension || height > maxDimension) refuse("side over the limit");
    uint64_t pixels = 0, bytes = 0, total = 0, allPixels = 0;
    if (!checkedMul(width, height, pixels) || pixels > maxFramePixels) refuse("frame over the pixel limit");
    if (frames > maxFrames) refuse("too many frames");
    // The animation limit applies only when there is more than one frame; a still picture is bound
    // by the frame limit alone.
    if (!checkedMul(pixels, frames, allPixels) || (frames > 1 && allPixels > maxAnimationPixels))
        refuse("animation over the pixel limit");
    // The total is width × height × channels × bytesPerSample × frames; for example, 1000 × 1000
    // RGB at one byte in one frame is 3,000,000.
    if (!checkedMul(pixels, channels, bytes) || !checkedMul(bytes, bytesPerSample, bytes) ||
        !checkedMul(bytes, frames, total) || total > maxDecodedBytes)
        refuse("over the decoded-bytes limit");
    uint64_t ratioLimit = 0;
    // Without sourceBytes this check is skipped. Totals up to ratioFreeDecodedBytes pass, and when
    // sourceBytes × maxDecodeRatio overflows, no total can exceed it.
    if (sourceBytes && total > ratioFreeDecodedBytes &&
        checkedMul(*sourceBytes, maxDecodeRatio, ratioLimit) && total > ratioLimit)
        throw ImageError(ErrorCode::TooLarge,
                         "picture too large for its file: " + std::to_string(*sourceBytes) + " bytes claim " +
                             std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
                             std::to_string(frames) + (frames == 1 ? " frame" : " frames") + ", " +
                             std::to_string(total) + " bytes of samples");
}

}  // namespace imaging
