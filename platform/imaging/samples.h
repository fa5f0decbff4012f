#pragma once

#include <cstdint>
#include <cstring>

// Sample access shared by the picture operations: 8-bit samples as bytes, 16-bit samples in native order.
namespace imaging::detail {

inline uint16_t loadSample(const uint8_t* p, uint32_t bytes) {
    if (bytes == 1) return *p;
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void storeSample(uint8_t* p, uint32_t bytes, uint16_t v) {
    if (bytes == 1)
        *p = uint8_t(v);
    else
        std::memcpy(p, &v, 2);
}

inline uint32_t sampleMax(uint32_t bitDepth) {
    return bitDepth == 16 ? 65535u : 255u;
}

// Between 8 and 16 bits: 8 -> 16 replicates the byte (255 -> 65535), 16 -> 8 rounds.
inline uint16_t rescaleSample(uint16_t v, uint32_t fromDepth, uint32_t toDepth) {
    if (fromDepth == toDepth) return v;
    if (fromDepth == 8) return uint16_t(v * 257u);
    return uint16_t((uint32_t(v) * 255u + 32767u) / 65535u);
}

// Rec. 601 luma, rounded; exact for grey input (r == g == b).
inline uint16_t luminance(uint32_t r, uint32_t g, uint32_t b) {
    return uint16_t((r * 299u + g * 587u + b * 114u + 500u) / 1000u);
}

}  // namespace imaging::detail
