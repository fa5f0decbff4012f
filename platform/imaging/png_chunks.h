#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "imaging/codecs.h"

// PNG container: signature, chunk walking and writing. Shared by the decoder, the animation reader
// and the encoder.
namespace imaging::png {

inline constexpr std::array<uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

inline uint32_t readBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t readBe16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
void appendBe32(Bytes& out, uint32_t value);
void appendBe16(Bytes& out, uint16_t value);

bool hasSignature(ByteView bytes);

struct Chunk {
    uint32_t type = 0;
    ByteView data;
    ByteView whole;  // length, type, data and CRC as stored
};

// Walks the chunks after the signature. The CRC is left to libspng for the chunks it reads and checked
// here for the animation chunks (see apng.cpp) and the image data the decoder inflates itself.
class ChunkReader {
public:
    explicit ChunkReader(ByteView png);
    // The next chunk, or nothing after IEND or at the end of the data; ImageError(Damaged) when a
    // chunk is cut short.
    std::optional<Chunk> next();

private:
    ByteView m_png;
    uint64_t m_offset;
    bool m_done = false;
};

bool crcMatches(const Chunk& chunk);

// Appends one chunk: length, type, data, CRC.
void appendChunk(Bytes& out, uint32_t type, ByteView data);

}  // namespace imaging::png
