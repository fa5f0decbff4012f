/*
 * Exercises the icon decoder and encoder with files built in memory. dibEntry makes a bitmap
 * entry, icoFile puts entries behind a 6-byte header and a 16-byte directory record each, and the
 * parameterised cases decode them and compare each frame's pixels with an expected list read from
 * the top row down. Refusal cases send damaged or oversized files through the shared expectRefused
 * helper, and one test watches peak memory during a refusal. The encoder is checked by reading its
 * directory back with readDirectory, decoding each PNG entry and round-tripping the file. A corpus
 * test runs every icon file on disk and pins the sizes of a few known files and the bomb's
 * TooLarge error.
 */
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/little_endian.h"

namespace {

using imaging::Bytes;
using imaging::ErrorCode;
using imaging::Image;
using imaging::ImageError;
namespace le = imaging::le;

// The fixed eight bytes every PNG begins with; used to check the encoder's entries and to build an
// entry that holds only a signature.
const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};

// An icon entry stored as a DIB: a 40-byte header with the height doubled, the colour table, the
// colour rows bottom-up, then the AND mask rows (1 = transparent), both padded to 4 bytes.
Bytes dibEntry(int32_t width, int32_t height, uint16_t bitCount, const std::vector<uint32_t>& palette,
               const Bytes& colorRows, const Bytes& maskRows) {
    // The rest of the 40 header bytes stays zero, so compression is 0 (uncompressed) and the size
    // and resolution fields are left blank.
    Bytes d(40, 0);
    le::put32(&d[0], 40);
    le::put32(&d[4], uint32_t(width));
    // The header height counts the colour rows plus the mask rows, so a 2 x 2 entry declares 4
    // here.
    le::put32(&d[8], uint32_t(height * 2));
    le::put16(&d[12], 1);
    le::put16(&d[14], bitCount);
    le::put32(&d[32], uint32_t(palette.size()));
    // Each palette colour 0xRRGGBB is stored as blue, green, red and a zero byte, so 0xFF0000
    // becomes 00 00 FF 00.
    for (uint32_t c : palette) d.insert(d.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    d.insert(d.end(), colorRows.begin(), colorRows.end());
    d.insert(d.end(), maskRows.begin(), maskRows.end());
    return d;
}

// One image for icoFile: its bytes and, when declaredSize is nonzero, the size written into the
// directory in place of the real one, for files whose directory lies.
struct DirEntry {
    Bytes data;
    uint32_t declaredSize = 0;  // 0: the real size
};

// Lays out a 6-byte header (reserved zero, type, count), one 16-byte record per entry, then the
// entries in order; type 1 is an icon and the cursor case passes 2. Only each record's size and
// offset are filled: the width, height, planes and bit count bytes stay zero, so the sizes the
// cases expect can only come from each entry's own header.
Bytes icoFile(const std::vector<DirEntry>& entries, uint16_t type = 1) {
    Bytes out(6 + 16 * entries.size(), 0);
    le::put16(&out[2], type);
    le::put16(&out[4], uint16_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* d = &out[6 + 16 * i];
        le::put32(d + 8,
                  entries[i].declaredSize ? entries[i].declaredSize : uint32_t(entries[i].data.size()));
        // The offset is the buffer's size before this entry is appended, so entries follow the
        // directory back to back; with one entry the data start at 22.
        le::put32(d + 12, uint32_t(out.size()));
        out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
    }
    return out;
}

using imaging::test::visiblePixels;

// Expected pixels packed as 0xRRGGBBAA; clear is all zero, the value the cases expect wherever the
// mask or the alpha hides a pixel.
constexpr uint32_t R = 0xFF0000FF, G = 0x00FF00FF, B = 0x0000FFFF, clear = 0;

// 2 x 2 entries; the mask makes the top-right pixel transparent (the rows are stored bottom-up).
const Bytes mask2x2 = {0x00, 0, 0, 0, 0x40, 0, 0, 0};

// One decode case: the file, the canvas size it must report and, for each frame, its pixels listed
// from the top row down.
struct DecodeCase {
    const char* name;
    Bytes ico;
    uint32_t width, height;
    std::vector<std::vector<uint32_t>> frames;
};
// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class IcoDecode : public testing::TestWithParam<DecodeCase> {};

// Every case expects four channels whatever the entry's bit count, and one frame per directory
// entry; the frame index is streamed with each mismatch.
TEST_P(IcoDecode, GivesOneFramePerEntry) {
    const DecodeCase& c = GetParam();
    const std::optional<Image> image = imaging::decodeIco(c.ico);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->channels, 4);
    ASSERT_EQ(image->frames.size(), c.frames.size());
    for (uint32_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(visiblePixels(*image, f), c.frames[f]) << f;
}

// In pal8_with_and_mask the first colour row is the bottom one: indices 2, 0 give blue, red, and
// the second row 0, 1 gives the top red, green, whose green is hidden by mask bit 0x40, hence R,
// clear, B, R. In the 1-bit case the bits run from the high end, so the bottom row byte 0x40 is
// indices 0 and 1, red and blue.
INSTANTIATE_TEST_SUITE_P(
    Entries, IcoDecode,
    testing::Values(
        DecodeCase{
            "pal8_with_and_mask",
            icoFile({{dibEntry(2, 2, 8, {0xFF0000, 0x00FF00, 0x0000FF}, {2, 0, 0, 0, 0, 1, 0, 0}, mask2x2)}}),
            2,
            2,
            {{R, clear, B, R}}},
        DecodeCase{
            "pal1_with_and_mask",
            icoFile({{dibEntry(2, 2, 1, {0xFF0000, 0x0000FF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, mask2x2)}}),
            2,
            2,
            {{B, clear, R, B}}},
        DecodeCase{"rgb24_with_and_mask",
                   icoFile({{dibEntry(2, 2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0},
                                      mask2x2)}}),
                   2,
                   2,
                   {{B, clear, R, G}}},
        // 32-bit entries carry their own alpha and the mask is not used...
        DecodeCase{"rgba32_own_alpha",
                   icoFile({{dibEntry(2, 1, 32, {}, {255, 0, 0, 255, 0, 0, 255, 0}, {0xC0, 0, 0, 0})}}),
                   2,
                   1,
                   {{B, clear}}},
        // ...unless every alpha byte is zero, as old writers left them.
        DecodeCase{"rgba32_zero_alpha_takes_the_mask",
                   icoFile({{dibEntry(2, 1, 32, {}, {255, 0, 0, 0, 0, 0, 255, 0}, {0x40, 0, 0, 0})}}),
                   2,
                   1,
                   {{B, clear}}},
        // Several images: frames in directory order, each at the top-left of the largest canvas.
        DecodeCase{"several_images_on_the_largest_canvas",
                   icoFile({{dibEntry(1, 1, 24, {}, {0, 0, 255, 0}, {0, 0, 0, 0})},
                            {dibEntry(2, 2, 24, {}, {255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0})}}),
                   2,
                   2,
                   {{R, clear, clear, clear}, {G, G, B, B}}},
        // The directory's byte count is wrong both ways in real files; the entry's header decides.
        DecodeCase{"declared_size_too_small",
                   icoFile({{dibEntry(1, 1, 24, {}, {0, 255, 0, 0}, {0, 0, 0, 0}), 8}}),
                   1,
                   1,
                   {{G}}},
        DecodeCase{"declared_size_past_the_end",
                   icoFile({{dibEntry(1, 1, 24, {}, {0, 255, 0, 0}, {0, 0, 0, 0}), 100000}}),
                   1,
                   1,
                   {{G}}},
        DecodeCase{"cursor_file",
                   icoFile({{dibEntry(1, 1, 24, {}, {255, 0, 0, 0}, {0, 0, 0, 0})}}, 2),
                   1,
                   1,
                   {{B}}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A PNG stored directly as an entry is read as a PNG rather than as a bitmap, and its size and
// pixels come back unchanged.
TEST(IcoDecode, ReadsPngEntries) {
    const Image source = imaging::test::patternImage(5, 3, 4);
    const std::optional<Image> image = imaging::decodeIco(icoFile({{imaging::encodePng(source)}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 5u);
    EXPECT_EQ(image->height, 3u);
    EXPECT_EQ(visiblePixels(*image), visiblePixels(source));
}

using imaging::test::RefusedCase;

class IcoRefused : public testing::TestWithParam<RefusedCase> {};

// Cases without an error code are ones the header alone rejects (too short, reserved field set,
// type 3); the others name the error code they expect.
TEST_P(IcoRefused, EndsInNothingOrTheRightError) {
    imaging::test::expectRefused(&imaging::decodeIco, GetParam());
}

// A complete 1 x 1 24-bit entry of 48 bytes: the 40-byte header, one colour row padded to 4 bytes
// and one 4-byte mask row.
const Bytes oneByOne = dibEntry(1, 1, 24, {}, {0, 255, 0, 0}, {0, 0, 0, 0});

// Overwrites the offset field of the first directory record, 12 bytes into the record that starts
// after the 6-byte header. On the 70-byte one-entry file, 8 lands inside the 22 bytes of header
// and directory, and 5000 lands past the end.
Bytes withOffset(Bytes ico, uint32_t offset) {
    le::put32(&ico[6 + 12], offset);
    return ico;
}

// directory_cut_short declares two entries but supplies only 4 of the 32 directory bytes;
// mask_cut_short gives the 2 x 2 entry its 8 colour bytes but only 2 of its 8 mask bytes;
// png_entry_cut_short holds a bare signature. The last case must be stopped by the size budget as
// TooLarge rather than reported as Damaged.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, IcoRefused,
    testing::Values(
        RefusedCase{"too_short", {0, 0, 1}, std::nullopt},
        RefusedCase{"reserved_not_zero", {1, 0, 1, 0, 1, 0}, std::nullopt},
        RefusedCase{"type_3", {0, 0, 3, 0, 1, 0}, std::nullopt},
        RefusedCase{"no_images", {0, 0, 2, 0, 0, 0}, ErrorCode::Damaged},
        RefusedCase{"directory_cut_short", {0, 0, 1, 0, 2, 0, 16, 16, 0, 0}, ErrorCode::Damaged},
        RefusedCase{"offset_past_the_end", withOffset(icoFile({{oneByOne}}), 5000), ErrorCode::Damaged},
        RefusedCase{"offset_inside_the_directory", withOffset(icoFile({{oneByOne}}), 8), ErrorCode::Damaged},
        RefusedCase{"mask_cut_short", icoFile({{dibEntry(2, 2, 8, {0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0})}}),
                    ErrorCode::Damaged},
        RefusedCase{"png_entry_cut_short", icoFile({{Bytes(pngSignature, pngSignature + 8)}}),
                    ErrorCode::Damaged},
        // A 70-byte file whose entry claims 100000 x 100000 pixels.
        RefusedCase{"claims_100000_squared", icoFile({{dibEntry(100000, 100000, 24, {}, {0, 0, 0, 0}, {})}}),
                    ErrorCode::TooLarge}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A few bytes whose entry claims a picture inside the budget (15000 x 15000: 900 MB of canvas) are
// refused before anything of that size is touched, in the entry's decoder and in the canvases.
TEST(IcoRefused, ABigClaimWithoutItsRowsTouchesNoPictureSizedMemory) {
    // An 8-bit entry with one palette colour and a single 4-byte row where 15000 rows of 15000
    // bytes would be needed, and no mask at all.
    const Bytes ico = icoFile({{dibEntry(15000, 15000, 8, {0}, {1, 2, 3, 4}, {})}});
    // The growth of the peak across the decode must stay under 64u << 20, that is 64 MiB, a small
    // fraction of the 900 MB canvas.
    const uint64_t before = imaging::test::peakResidentBytes();
    EXPECT_THROW(imaging::decodeIco(ico), ImageError);
    EXPECT_LT(imaging::test::peakResidentBytes() - before, 64u << 20);
}

// Reads the directory of an icon file: (width byte, height byte, planes, bit count, size, offset).
struct Directory {
    uint16_t type = 0;
    struct Entry {
        // Kept as raw bytes, so a side of 256, which a byte cannot hold, reads back as the 0 the
        // encoder writes.
        uint8_t width, height;
        uint16_t planes, bitCount;
        uint32_t size, offset;
    };
    std::vector<Entry> entries;
};

// Reads the type and count from the header, then each 16-byte record at the positions icoFile
// writes: width 0, height 1, planes 4, bit count 6, size 8, offset 12.
Directory readDirectory(const Bytes& ico) {
    Directory dir;
    dir.type = le::u16(&ico[2]);
    const uint16_t count = le::u16(&ico[4]);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* d = &ico[6 + 16 * i];
        dir.entries.push_back({d[0], d[1], le::u16(d + 4), le::u16(d + 6), le::u32(d + 8), le::u32(d + 12)});
    }
    return dir;
}

// Runs once with a 256 side, which the one-byte width and height fields cannot hold and so must be
// written as 0, and once with 48, written as is.
TEST(IcoEncode, WritesOnePngImagePerFrameBehindTheDirectory) {
    for (uint32_t side : {256u, 48u}) {
        SCOPED_TRACE(side);
        const Image source = imaging::test::patternImage(side, side, 4, 8, 3);
        const Bytes ico = imaging::encodeIco(source);
        EXPECT_EQ(le::u16(&ico[0]), 0);
        const Directory dir = readDirectory(ico);
        EXPECT_EQ(dir.type, 1);
        ASSERT_EQ(dir.entries.size(), 3u);
        // The first image must start at 54, after the 6-byte header and three 16-byte records, and
        // each later one where the previous ended; the check after the loop makes the last end at
        // the file's end, so nothing sits between or after them.
        uint32_t next = 6 + 16 * 3;
        for (uint32_t f = 0; f < 3; ++f) {
            const Directory::Entry& e = dir.entries[f];
            EXPECT_EQ(e.width, side == 256 ? 0 : side);
            EXPECT_EQ(e.height, side == 256 ? 0 : side);
            EXPECT_EQ(e.planes, 1);
            EXPECT_EQ(e.bitCount, 32);
            EXPECT_EQ(e.offset, next) << "images follow the directory without gaps";
            next += e.size;
            // Summed in 64 bits so a huge offset plus size cannot wrap before it is compared with
            // the file size.
            ASSERT_LE(uint64_t(e.offset) + e.size, ico.size());
            const imaging::ByteView data(ico.data() + e.offset, e.size);
            EXPECT_EQ(std::memcmp(data.data(), pngSignature, 8), 0);
            const std::optional<Image> png = imaging::decodePng(data);
            ASSERT_TRUE(png);
            ASSERT_EQ(png->frames.size(), 1u);
            EXPECT_EQ(visiblePixels(*png), visiblePixels(source, f));
        }
        EXPECT_EQ(next, ico.size());

        // The whole file must also decode back through decodeIco to the three source frames.
        const std::optional<Image> back = imaging::decodeIco(ico);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->frames.size(), 3u);
        for (uint32_t f = 0; f < 3; ++f) EXPECT_EQ(visiblePixels(*back, f), visiblePixels(source, f));
    }
}

// Cutting the first frame's buffer to 3 bytes leaves far fewer than a 4 x 4 picture needs; the
// encoder must throw ImageError rather than write it.
TEST(IcoEncode, RefusesAPictureItCannotRead) {
    Image image = imaging::test::patternImage(4, 4, 4);
    image.frames[0].data.resize(3);
    EXPECT_THROW(imaging::encodeIco(image), ImageError);
}

// The corpus in place: the lying sizes and the cursors decode, the bomb is refused by the budget.
TEST(IcoCorpus, EveryFileEndsInAPictureNothingOrAnError) {
    // First pass: every file must give no image, throw ImageError, or give frames whose buffers
    // are exactly frameBytes() long; any other exception fails the test.
    for (const std::filesystem::path& path : imaging::test::corpusFiles("ico")) {
        SCOPED_TRACE(path.string());
        try {
            const std::optional<Image> image = imaging::decodeIco(imaging::test::readFile(path));
            if (!image) continue;
            for (const imaging::Frame& frame : image->frames)
                EXPECT_EQ(frame.data.size(), image->frameBytes());
        } catch (const ImageError&) {
        }
    }
    // Second pass: files whose canvas size and frame count are fixed; each must decode.
    const struct {
        const char* file;
        uint32_t width, height;
        size_t frames;
    } known[] = {{"hopper_unexpected.ico", 16, 16, 1},
                 {"mask_1.cur", 1, 4, 1},
                 {"pillow.ico", 256, 256, 5},
                 {"python.ico", 48, 48, 3},
                 {"hopper_draw.ico", 16, 16, 1}};
    for (const auto& k : known) {
        const std::optional<Image> image = imaging::decodeIco(
            imaging::test::readFile(imaging::test::corpusPath(std::string("ico/") + k.file)));
        ASSERT_TRUE(image) << k.file;
        EXPECT_EQ(image->width, k.width) << k.file;
        EXPECT_EQ(image->height, k.height) << k.file;
        EXPECT_EQ(image->frames.size(), k.frames) << k.file;
    }
    // The bomb must be stopped by the size budget with TooLarge, not by some other failure.
    const Bytes bomb = imaging::test::readFile(imaging::test::corpusPath("ico/decompression_bomb.ico"));
    imaging::test::expectImageError(ErrorCode::TooLarge, [&] { imaging::decodeIco(bomb); });
}

}  // namespace
