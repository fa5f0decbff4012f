/*
 * Reads and writes PNG chunks, each a big-endian length, a type, the data and a CRC. ChunkReader
 * walks the chunks after the signature and rejects any chunk that would run past the buffer. It
 * stops after IEND, or at the end of the data if IEND never comes. It does not check CRCs; callers
 * that want that call crcMatches. appendChunk writes a chunk with its CRC.
 */
#include "imaging/png_chunks.h"

#include <algorithm>

#include <libdeflate.h>

#include "imaging/error.h"
#include "imaging/limits.h"

namespace imaging::png {

void appendBe32(Bytes& out, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), b, b + 4);
}

void appendBe16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

bool hasSignature(ByteView bytes) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

ChunkReader::ChunkReader(ByteView png) : m_png(png), m_offset(signature.size()) {}

std::optional<Chunk> ChunkReader::next() {
    // A stream that ends exactly on a chunk boundary without IEND ends the walk rather than
    // throwing.
    if (m_done || m_offset >= m_png.size()) return std::nullopt;
    if (!fits(m_offset, 8, m_png.size())) throw ImageError(ErrorCode::Damaged, "PNG chunk header cut short");
    const uint32_t length = readBe32(m_png.data() + m_offset);
    // The format caps chunk lengths at 2^31 - 1.
    if (length > 0x7fffffffu) throw ImageError(ErrorCode::Damaged, "PNG chunk length out of range");
    // The 12 covers the length, type and CRC fields. For example, a 13-byte IHDR takes 25 bytes.
    // The sum is 64-bit, so it cannot wrap.
    if (!fits(m_offset, uint64_t(length) + 12, m_png.size()))
        throw ImageError(ErrorCode::Damaged, "PNG chunk cut short");
    Chunk chunk;
    chunk.type = readBe32(m_png.data() + m_offset + 4);
    chunk.data = m_png.subspan(m_offset + 8, length);
    chunk.whole = m_png.subspan(m_offset, uint64_t(length) + 12);
    m_offset += uint64_t(length) + 12;
    // Any bytes after IEND are never read.
    if (chunk.type == chunkType("IEND")) m_done = true;
    return chunk;
}

bool crcMatches(const Chunk& chunk) {
    const uint8_t* typeAndData = chunk.whole.data() + 4;
    // The CRC covers the type and data but not the length field.
    const uint32_t crc = libdeflate_crc32(0, typeAndData, chunk.data.size() + 4);
    return crc == readBe32(chunk.whole.data() + chunk.whole.size() - 4);
}

void appendChunk(Bytes& out, uint32_t type, ByteView data) {
    const size_t start = out.size();
    appendBe32(out, uint32_t(data.size()));
    appendBe32(out, type);
    out.insert(out.end(), data.begin(), data.end());
    appendBe32(out, libdeflate_crc32(0, out.data() + start + 4, data.size() + 4));
}

}  // namespace imaging::png
