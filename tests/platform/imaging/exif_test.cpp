/*
 * Tests exifOrientation on TIFF-structured blocks built byte by byte in either byte order. Cases
 * are valid or broken in one field each, and every broken one must yield orientation 1. A
 * round-trip test checks that exifApp1Payload writes the Exif prefix and a readable orientation
 * for each value from 1 to 8.
 */
#include <gtest/gtest.h>

#include "imaging/exif.h"

namespace imaging {
namespace {

// IFD0 with `count` entries at offset 8; the orientation entry is the last one.
Bytes tiffBlock(bool bigEndian, uint16_t type, uint32_t count, uint16_t value, uint16_t entries = 2) {
    // Writes a 16-bit value high byte first when bigEndian, low byte first otherwise; u32 builds
    // on it.
    auto u16 = [&](Bytes& b, uint16_t v) {
        if (bigEndian)
            b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
        else
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto u32 = [&](Bytes& b, uint32_t v) {
        if (bigEndian)
            u16(b, uint16_t(v >> 16)), u16(b, uint16_t(v));
        else
            u16(b, uint16_t(v)), u16(b, uint16_t(v >> 16));
    };
    // The layout is a 38-byte block: the 8-byte header with the IFD offset 8, a 2-byte entry
    // count, two 12-byte entries at 10 and 22, and a 4-byte next-IFD offset at 34.
    Bytes b = bigEndian ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
    u32(b, 8);
    // Only this count changes with entries; exactly two entries are written, so 0xffff claims
    // entries far past the end.
    u16(b, entries);
    u16(b, 0x010f), u16(b, 2), u32(b, 4), u32(b, 0);  // Make, irrelevant
    u16(b, 0x0112), u16(b, type), u32(b, count);
    // The short value sits in the first two bytes of the 4-byte value field, in the block's byte
    // order, followed by zero padding.
    u16(b, value), u16(b, 0);
    u32(b, 0);
    return b;
}

TEST(ExifOrientation, ReadsTheTagOrFallsBackToOne) {
    struct Case {
        const char* name;
        Bytes block;
        uint16_t expected;
    };
    Bytes truncated = tiffBlock(false, 3, 1, 6);
    // Cutting to 20 bytes ends inside the first entry, before the orientation entry is reached.
    truncated.resize(20);
    Bytes farOffset = tiffBlock(false, 3, 1, 6);
    // Little-endian offset bytes become f0 00 00 7f, which reads as 0x7f0000f0, far past the
    // 38-byte block.
    farOffset[4] = 0xf0, farOffset[7] = 0x7f;
    const Case cases[] = {
        {"littleEndian", tiffBlock(false, 3, 1, 6), 6},
        {"bigEndian", tiffBlock(true, 3, 1, 8), 8},
        {"outOfRange", tiffBlock(false, 3, 1, 9), 1},
        {"zero", tiffBlock(true, 3, 1, 0), 1},
        {"wrongType", tiffBlock(false, 4, 1, 6), 1},
        {"wrongCount", tiffBlock(false, 3, 2, 6), 1},
        {"entryCountPastEnd", tiffBlock(false, 3, 1, 6, 0xffff), 1},
        {"truncated", truncated, 1},
        {"ifdOffsetPastEnd", farOffset, 1},
        {"badMagic", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}, 1},
        {"empty", Bytes{}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(exifOrientation(c.block), c.expected) << c.name;
}

TEST(ExifOrientation, App1PayloadCarriesTheOrientation) {
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
        const Bytes payload = exifApp1Payload(orientation);
        ASSERT_GE(payload.size(), 6u);
        EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 6), (Bytes{'E', 'x', 'i', 'f', 0, 0}));
        // The TIFF data begins right after the 6-byte Exif prefix, so only that tail is parsed.
        EXPECT_EQ(exifOrientation(ByteView(payload).subspan(6)), orientation);
    }
}

}  // namespace
}  // namespace imaging
