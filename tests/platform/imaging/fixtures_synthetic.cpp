/*
 * Makes a deterministic gradient picture, reads and compares its samples at either depth, and
 * hashes bytes as MD5. pattern and sampleAt share one layout: interleaved channels in the first
 * frame, rows top to bottom, and 16-bit samples stored as two bytes in native order.
 */
#include "fixtures_synthetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace imaging::synthetic {

Image pattern(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth) {
    Image image = makeImage(width, height, channels, bitDepth);
    uint8_t* out = image.frames[0].data.data();
    const uint32_t max = bitDepth == 16 ? 65535 : 255;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint8_t c = 0; c < channels; ++c) {
                // Dividing by width - 1 makes u run from 0 at the left column to 1 at the right;
                // max(1u, ...) keeps a one-pixel-wide picture from dividing by zero.
                const double u = double(x) / std::max(1u, width - 1),
                             v = double(y) / std::max(1u, height - 1);
                double value = c == 0 ? u : c == 1 ? v : c == 2 ? 1 - (u + v) / 2 : 0.5 + 0.5 * (u - v);
                // The texture moves each sample by at most 0.01, driven by (x*7 + y*13 + c*5) %
                // 11, which lies in 0..10. For x = 1, y = 0, c = 0 of a 3-wide picture, u = 0.5
                // and this adds 0.004, so 0.504 * 255 = 128.52 rounds to 129.
                value += 0.02 * (((x * 7 + y * 13 + c * 5) % 11) / 10.0 - 0.5);
                const auto sample = uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * max));
                if (bitDepth == 16) {
                    const auto wide = uint16_t(sample);
                    std::memcpy(out, &wide, 2);
                    out += 2;
                } else {
                    *out++ = uint8_t(sample);
                }
            }
        }
    }
    return image;
}

uint16_t sampleAt(const Image& image, uint32_t x, uint32_t y, uint8_t c) {
    // The index counts samples; for 16-bit pictures it is doubled to reach bytes.
    const uint64_t index = (uint64_t(y) * image.width + x) * image.channels + c;
    if (image.bitDepth == 8) return image.frames[0].data[index];
    uint16_t wide;
    std::memcpy(&wide, image.frames[0].data.data() + 2 * index, 2);
    return wide;
}

int maxDifference(const Image& a, const Image& b) {
    int worst = 0;
    // Walks the layout of `a` only, so `b` must have at least as many rows, columns and channels.
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            for (uint8_t c = 0; c < a.channels; ++c)
                worst = std::max(worst, std::abs(int(sampleAt(a, x, y, c)) - int(sampleAt(b, x, y, c))));
    return worst;
}

namespace {

uint32_t rotl(uint32_t v, int s) {
    // The shifts table holds only values from 4 to 23, so neither shift reaches 32.
    return v << s | v >> (32 - s);
}

}  // namespace

std::string md5Hex(ByteView bytes) {
    static constexpr std::array<int, 64> shifts = {
        7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
        14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
        4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
    std::array<uint32_t, 64> k{};
    for (int i = 0; i < 64; ++i) k[i] = uint32_t(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));

    std::vector<uint8_t> message(bytes.begin(), bytes.end());
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    // Padding is one 0x80 byte, then zeros up to 56 bytes past a multiple of 64, then the bit
    // length low byte first. Empty input gives one 64-byte block, and 56 input bytes grow to 128.
    message.push_back(0x80);
    while (message.size() % 64 != 56) message.push_back(0);
    for (int i = 0; i < 8; ++i) message.push_back(uint8_t(bits >> (8 * i)));

    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(message[block + 4 * i]) | uint32_t(message[block + 4 * i + 1]) << 8 |
                   uint32_t(message[block + 4 * i + 2]) << 16 | uint32_t(message[block + 4 * i + 3]) << 24;
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            // Each quarter of the 64 steps uses its own mixing function and its own order of the
            // sixteen little-endian words, picked through g.
            if (i < 16)
                f = (b & c) | (~b & d), g = i;
            else if (i < 32)
                f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
            else if (i < 48)
                f = b ^ c ^ d, g = (3 * i + 5) % 16;
            else
                f = c ^ (b | ~d), g = (7 * i) % 16;
            const uint32_t next = d;
            d = c;
            c = b;
            b = b + rotl(a + f + k[i] + w[g], shifts[i]);
            a = next;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Each state word is written low byte first, two digits per byte, which gives 32 characters.
    for (uint32_t word : h)
        for (int i = 0; i < 4; ++i) {
            const uint8_t byte = uint8_t(word >> (8 * i));
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
    return hex;
}

}  // namespace imaging::synthetic
