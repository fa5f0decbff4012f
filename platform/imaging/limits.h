#pragma once

#include <cstdint>
#include <optional>

namespace imaging {

// The decode budget. A source of at most 50 MiB of any common kind stays inside it; a header that
// claims more is refused before any pixel memory is allocated.
inline constexpr uint64_t maxDimension = 65535;                   // per side, in pixels
inline constexpr uint64_t maxFramePixels = 400ull * 1000 * 1000;  // 400 megapixels in one frame
inline constexpr uint64_t maxDecodedBytes = 4ull << 30;           // 4 GiB of decoded samples, all frames
inline constexpr uint64_t maxFrames = 10000;                      // frames of one animation
inline constexpr uint64_t maxAnimationPixels = 1ull << 30;        // composited pixels, all frames together

// The decompression-ratio guard, against small files that claim huge pictures: decoded samples may
// exceed either of these but not both. An honest photograph or scan of up to 50 MiB stays far inside.
inline constexpr uint64_t ratioFreeDecodedBytes = 256ull << 20;  // any file may decode to this much
inline constexpr uint64_t maxDecodeRatio = 1024;                 // decoded bytes per byte of the file

// Overflow-checked helpers: every size product in the library goes through these.
// Each returns false when the result would not fit, leaving `out` untouched.
bool checkedMul(uint64_t a, uint64_t b, uint64_t& out);
bool checkedAdd(uint64_t a, uint64_t b, uint64_t& out);

// Throws ImageError(TooLarge) when a picture of this size would exceed the budget. Decoders pass the
// length of the file they read (`sourceBytes`), which adds the decompression-ratio guard; operations
// on pictures already decoded pass nothing.
void checkBudget(uint64_t width, uint64_t height, uint64_t channels, uint64_t bytesPerSample,
                 uint64_t frames = 1, std::optional<uint64_t> sourceBytes = std::nullopt);

// True when `size` bytes starting at `offset` lie inside a buffer of `length` bytes.
inline bool fits(uint64_t offset, uint64_t size, uint64_t length) {
    return offset <= length && size <= length - offset;
}

}  // namespace imaging
