#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/codecs.h"
#include "imaging/image.h"

// Animated PNG: the acTL / fcTL / fdAT chunks that libspng skips, read and composited here.
namespace imaging::apng {

enum class Dispose : uint8_t { None = 0, Background = 1, Previous = 2 };
enum class Blend : uint8_t { Source = 0, Over = 1 };

struct FrameControl {
    uint32_t width = 0, height = 0, x = 0, y = 0;
    uint16_t delayNum = 0, delayDen = 0;
    Dispose dispose = Dispose::None;
    Blend blend = Blend::Source;
};

struct AnimationFrame {
    FrameControl control;
    bool isDefaultImage = false;  // its pixels are the IDAT stream
    std::vector<ByteView> data;   // fdAT payloads without their sequence numbers
};

struct Animation {
    uint32_t width = 0, height = 0;     // the canvas, from IHDR
    ByteView ihdr;                      // IHDR payload
    std::vector<ByteView> colorChunks;  // PLTE and tRNS as stored, for the frames' own streams
    uint32_t numPlays = 0;
    std::vector<AnimationFrame> frames;

    // One frame that is the default image: the still picture says it all.
    bool isStill() const { return frames.size() == 1 && frames[0].isDefaultImage; }
};

// The animation of a PNG stream (signature already checked). Nothing when it has none: no acTL before
// the first IDAT (fcTL and fdAT chunks are then ignored). ImageError(Damaged) when the animation chunks
// break the rules: sequence numbers out of order, a frame count that differs from acTL's, a frame
// without data or outside the canvas, a bad CRC; TooLarge for more frames than the budget allows.
std::optional<Animation> readAnimation(ByteView png);

// Every frame decoded and drawn on a full canvas (RGBA, or grey+alpha for grey sources, at the
// source's 8 or 16 bits) with its dispose and blend operations; delays in milliseconds, numPlays as
// the loop count. The canvas starts transparent black. ImageError for damaged frame data or a
// picture over the budget, checked before the frames are allocated.
Image composeAnimation(ByteView png, const Animation& animation);

}  // namespace imaging::apng
