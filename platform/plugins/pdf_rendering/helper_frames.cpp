/*
 * Writes and reads the 4-byte little-endian lengths that start each pipe frame, the top bit
 * marking that a raw frame follows.
 */
#include "plugins/pdf_rendering/helper_frames.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pdf_helper {

std::array<uint8_t, 4> frameHeader(size_t payloadSize, bool attached) {
    // The size must stay under 2^31, or it reads as the flag: an attached 5-byte payload gives
    // 0x80000005.
    const uint32_t size = uint32_t(payloadSize) | (attached ? kAttachedFlag : 0);
    return {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
}

std::vector<uint8_t> frame(std::span<const uint8_t> payload) {
    std::vector<uint8_t> out(4 + payload.size());
    const std::array<uint8_t, 4> length = frameHeader(payload.size());
    std::copy(length.begin(), length.end(), out.begin());
    if (!payload.empty()) std::memcpy(out.data() + 4, payload.data(), payload.size());
    return out;
}

FrameHeader readFrameHeader(std::span<const uint8_t, 4> header) {
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= uint32_t(header[i]) << (8 * i);
    // The flag is cleared before the limit check, so it never counts toward the length.
    const FrameHeader frame{size & ~kAttachedFlag, (size & kAttachedFlag) != 0};
    if (frame.length > kMaxFrameBytes)
        throw std::runtime_error("the helper sent a frame of " + std::to_string(frame.length) + " bytes");
    return frame;
}

}  // namespace pdf_helper
