#include "plugins/pdf_rendering/helper_frames.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pdf_helper {

std::array<uint8_t, 4> frameHeader(size_t payloadSize) {
    const auto size = uint32_t(payloadSize);
    return {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
}

std::vector<uint8_t> frame(std::span<const uint8_t> payload) {
    std::vector<uint8_t> out(4 + payload.size());
    const std::array<uint8_t, 4> length = frameHeader(payload.size());
    std::copy(length.begin(), length.end(), out.begin());
    if (!payload.empty()) std::memcpy(out.data() + 4, payload.data(), payload.size());
    return out;
}

std::optional<std::vector<uint8_t>> takeFrame(std::vector<uint8_t>& buffer) {
    if (buffer.size() < 4) return std::nullopt;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= uint32_t(buffer[i]) << (8 * i);
    if (size > kMaxFrameBytes)
        throw std::runtime_error("the helper sent a frame of " + std::to_string(size) + " bytes");
    if (buffer.size() - 4 < size) return std::nullopt;
    std::vector<uint8_t> payload(buffer.begin() + 4, buffer.begin() + 4 + size);
    buffer.erase(buffer.begin(), buffer.begin() + 4 + size);
    return payload;
}

}  // namespace pdf_helper
