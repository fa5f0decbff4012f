/*
 * Reads the orientation from a TIFF-structured block, and builds a minimal EXIF APP1 payload that
 * holds one orientation. TiffReader reads 16- and 32-bit fields in the block's byte order.
 * exifOrientation checks the header, then the bounds of IFD0's entry table, before scanning it,
 * and it gives 1 for anything missing or malformed.
 */
#include "imaging/exif.h"

#include "imaging/limits.h"

namespace imaging {

namespace {

constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t typeShort = 3;
// An entry holds a tag (2 bytes), a type (2), a count (4) and a value or offset (4).
constexpr uint64_t entrySize = 12;

struct TiffReader {
    ByteView bytes;
    bool bigEndian = false;

    uint16_t u16(uint64_t at) const {
        const uint16_t a = bytes[at], b = bytes[at + 1];
        return bigEndian ? uint16_t(a << 8 | b) : uint16_t(b << 8 | a);
    }
    uint32_t u32(uint64_t at) const {
        const uint32_t hi = u16(at), lo = u16(at + 2);
        // In little-endian order the word at at + 2 is the high half, so the roles of the two
        // halves swap.
        return bigEndian ? hi << 16 | lo : lo << 16 | hi;
    }
};

}  // namespace

uint16_t exifOrientation(ByteView tiff) {
    // Eight bytes hold the byte-order mark, the magic 42 and the offset of IFD0.
    if (tiff.size() < 8) return 1;
    TiffReader reader{tiff};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
        return 1;
    if (reader.u16(2) != 42) return 1;

    const uint64_t ifd = reader.u32(4);
    if (!fits(ifd, 2, tiff.size())) return 1;
    const uint64_t count = reader.u16(ifd);
    uint64_t tableBytes = 0;
    // The table size is checked for overflow, then for bounds. For example, 3 entries need 36
    // bytes after the 2-byte count. Every read in the loop falls inside this checked range.
    if (!checkedMul(count, entrySize, tableBytes) || !fits(ifd + 2, tableBytes, tiff.size())) return 1;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = ifd + 2 + i * entrySize;
        if (reader.u16(entry) != orientationTag) continue;
        if (reader.u16(entry + 2) != typeShort || reader.u32(entry + 4) != 1) return 1;
        // A single SHORT sits in the first two bytes of the value field.
        const uint16_t value = reader.u16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

Bytes exifApp1Payload(uint16_t orientation) {
    // "Exif\0\0", then II*\0 with IFD0 at offset 8: one entry, no next IFD.
    Bytes out = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    const uint8_t entry[] = {
        0x12, 0x01, typeShort, 0, 1, 0, 0, 0, uint8_t(orientation & 0xff), uint8_t(orientation >> 8), 0, 0};
    out.insert(out.end(), std::begin(entry), std::end(entry));
    // A next-IFD offset of zero ends the chain.
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

}  // namespace imaging
