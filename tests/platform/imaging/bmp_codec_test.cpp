/*
 * Tests the BMP decoder and encoder. makeBmp writes a file from BmpFields one header field at a
 * time, so each parameterised decode or refusal case can bend a single rule, and rgbaPixels
 * flattens a decoded first frame into 0xRRGGBBAA values for comparison. The encoder's output is
 * checked field by field, read back both by decodeBmp and by QImage, and compared with the picture
 * pattern built. Memory checks measure peak resident bytes while small files that claim huge
 * pictures are decoded. The bmpsuite corpus is matched against its reference PNG renderings, and
 * every file in it must end in a picture, nothing or an ImageError.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/little_endian.h"

namespace {

using imaging::Bytes;
using imaging::ErrorCode;
using imaging::Image;
using imaging::ImageError;
namespace fs = std::filesystem;

// A BMP file put together field by field, so each case can bend one rule.
struct BmpFields {
    // 12 selects the OS/2 core header with 16-bit sizes, 40 the info header, and 52 or more a
    // header that also holds the masks.
    uint32_t headerSize = 40;
    // A negative height means top-down rows, as the top_down cases use.
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    // Compression values as used below: 0 plain, 1 RLE8, 2 RLE4, 3 bitfields, 4 embedded JPEG, 6
    // bitfields with alpha.
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> palette = {};  // 0xRRGGBB
    std::vector<uint32_t> masks = {};    // in the header from 52 bytes on, after it otherwise
    // Stored exactly as given, so each case writes its own row padding to 4 bytes.
    std::vector<uint8_t> pixels = {};
};

Bytes makeBmp(const BmpFields& s) {
    const bool core = s.headerSize == 12;
    const bool masksInHeader = s.headerSize >= 52;
    // At least 40 bytes, so the info-header writes below stay inside the buffer even for the 8-
    // and 12-byte headers; the buffer is cut back to headerSize afterwards.
    std::vector<uint8_t> header(std::max<uint32_t>(s.headerSize, 40), 0);
    imaging::le::put32(header.data(), s.headerSize);
    // The core header stores width and height in 16 bits, so both are truncated on the way in.
    if (core) {
        imaging::le::put16(&header[4], uint16_t(s.width));
        imaging::le::put16(&header[6], uint16_t(s.height));
        imaging::le::put16(&header[8], s.planes);
        imaging::le::put16(&header[10], s.bitCount);
    } else {
        imaging::le::put32(&header[4], uint32_t(s.width));
        imaging::le::put32(&header[8], uint32_t(s.height));
        imaging::le::put16(&header[12], s.planes);
        imaging::le::put16(&header[14], s.bitCount);
        imaging::le::put32(&header[16], s.compression);
        imaging::le::put32(&header[32], s.colorsUsed);
        // Only masks that end before headerSize are written: a 52-byte header takes three, the
        // 108-byte one all four.
        if (masksInHeader)
            for (size_t i = 0; i < s.masks.size() && 40 + 4 * i + 4 <= s.headerSize; ++i)
                imaging::le::put32(&header[40 + 4 * i], s.masks[i]);
    }
    // Cutting after filling drops every field past a short header, so the 8-byte case keeps only
    // the size field.
    header.resize(s.headerSize);
    Bytes tables;
    // Masks that are not in the header go right after it, before the palette, each as 4
    // little-endian bytes.
    if (!masksInHeader)
        for (uint32_t m : s.masks)
            for (int b = 0; b < 4; ++b) tables.push_back(uint8_t(m >> (8 * b)));
    // Palette entries are written blue, green, red, followed by a zero byte except in the core
    // format, whose entries take 3 bytes.
    for (uint32_t c : s.palette) {
        tables.push_back(uint8_t(c)), tables.push_back(uint8_t(c >> 8)), tables.push_back(uint8_t(c >> 16));
        if (!core) tables.push_back(0);
    }
    // Pixel data starts after the 14-byte file header, the info header and the tables. For rgb2x2
    // that is 14 + 40 + 0 = 54, and the file size is 54 + 16 = 70.
    const uint32_t offset = 14 + s.headerSize + uint32_t(tables.size());
    Bytes file(14, 0);
    file[0] = 'B', file[1] = 'M';
    // Offset 2 holds the file size and offset 10 the pixel data offset.
    imaging::le::put32(&file[2], offset + uint32_t(s.pixels.size()));
    imaging::le::put32(&file[10], offset);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), tables.begin(), tables.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// Every pixel of the first frame as 0xRRGGBBAA, top row first.
std::vector<uint32_t> rgbaPixels(const Image& image) {
    // toRgba8 turns any layout into 4 bytes a pixel; each group is packed with red in the highest
    // byte.
    const std::vector<uint8_t> rgba = imaging::test::toRgba8(image);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < rgba.size(); i += 4)
        out.push_back(uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 |
                      rgba[i + 3]);
    return out;
}

using imaging::test::readFile;

// Opaque colours in the 0xRRGGBBAA packing that rgbaPixels produces.
constexpr uint32_t black = 0x000000FF, white = 0xFFFFFFFF, red = 0xFF0000FF, green = 0x00FF00FF;

// width and height are what the decoder must report, positive even for a top-down file; pixels are
// 0xRRGGBBAA values, top row first.
struct DecodeCase {
    const char* name;
    BmpFields layout;
    uint32_t width, height;
    uint8_t channels;
    bool palette;
    std::vector<uint32_t> pixels;
};

class BmpDecode : public testing::TestWithParam<DecodeCase> {};

// Each layout must decode to one frame whose size, channel count, palette flag and every pixel
// match.
TEST_P(BmpDecode, GivesThePixelsTheFileHolds) {
    const DecodeCase& c = GetParam();
    const std::optional<Image> image = imaging::decodeBmp(makeBmp(c.layout));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->channels, c.channels);
    EXPECT_EQ(image->hasPalette(), c.palette);
    ASSERT_EQ(image->frames.size(), 1u);
    EXPECT_EQ(rgbaPixels(*image), c.pixels);
}

// Worked traces. pal1_bottom_up stores 101 then 010, each row padded to 4 bytes, so the top row
// reads black, white, black. pal4_top_down reads nibbles 0,1,2 then 2,1,0 from the top. In rle8,
// {2,1} paints two reds; the literal {0,3,2,3,1,0} sets green and white, and its third index falls
// past the row; {0,0} ends the line; {0,2,1,1} moves right 1 and up 1; {1,2} paints one green;
// {0,1} ends the bitmap. In the 565 case blue 16 of 31 becomes 0x84.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpDecode,
    testing::Values(
        // Bottom-up rows: the first stored row is the bottom one.
        DecodeCase{"pal1_bottom_up",
                   {.width = 3,
                    .height = 2,
                    .bitCount = 1,
                    .palette = {0x000000, 0xFFFFFF},
                    .pixels = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}},
                   3,
                   2,
                   3,
                   true,
                   {black, white, black, white, black, white}},
        DecodeCase{"pal2",
                   {.width = 4,
                    .height = 1,
                    .bitCount = 2,
                    .palette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF},
                    .pixels = {0b00011011, 0, 0, 0}},
                   4,
                   1,
                   3,
                   true,
                   {black, red, green, white}},
        DecodeCase{"pal4_top_down",
                   {.width = 3,
                    .height = -2,
                    .bitCount = 4,
                    .palette = {0x000000, 0xFF0000, 0x00FF00},
                    .pixels = {0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0}},
                   3,
                   2,
                   3,
                   true,
                   {black, red, green, green, red, black}},
        // RLE8: a run clipped at the row end, an odd literal with its pad byte, end of line, a delta
        // that skips a row; skipped pixels keep index 0.
        DecodeCase{"rle8_runs_literal_delta",
                   {.width = 4,
                    .height = 3,
                    .bitCount = 8,
                    .compression = 1,
                    .palette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF},
                    .pixels = {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1}},
                   4,
                   3,
                   3,
                   true,
                   {black, green, black, black, black, black, black, black, red, red, green, white}},
        DecodeCase{"rle4_run_and_literal",
                   {.width = 8,
                    .height = 1,
                    .bitCount = 4,
                    .compression = 2,
                    .palette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF, 0x0000FF, 0x808080},
                    .pixels = {5, 0x12, 0, 3, 0x34, 0x50, 0, 1}},
                   8,
                   1,
                   3,
                   true,
                   {red, green, red, green, red, white, 0x0000FFFF, 0x808080FF}},
        DecodeCase{"rgb16_default_555",
                   {.width = 2, .height = 1, .bitCount = 16, .pixels = {0x00, 0x7C, 0xE0, 0x03}},
                   2,
                   1,
                   3,
                   false,
                   {red, green}},
        DecodeCase{"rgb16_565_bitfields_scaled",
                   {.width = 2,
                    .height = 1,
                    .bitCount = 16,
                    .compression = 3,
                    .masks = {0xF800, 0x07E0, 0x001F},
                    .pixels = {0xE0, 0x07, 0x10, 0x00}},
                   2,
                   1,
                   3,
                   false,
                   {green, 0x000084FF}},
        DecodeCase{"rgb24_top_down",
                   {.width = 1, .height = -2, .bitCount = 24, .pixels = {0, 0, 255, 0, 0, 255, 0, 0}},
                   1,
                   2,
                   3,
                   false,
                   {red, green}},
        DecodeCase{"rgb32_fourth_byte_unused",
                   {.width = 1, .height = 1, .bitCount = 32, .pixels = {0, 0, 255, 0}},
                   1,
                   1,
                   3,
                   false,
                   {red}},
        DecodeCase{"rgba32_v4_alpha_mask",
                   {.headerSize = 108,
                    .width = 1,
                    .height = 1,
                    .bitCount = 32,
                    .compression = 3,
                    .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                    .pixels = {0, 0, 255, 0x80}},
                   1,
                   1,
                   4,
                   false,
                   {0xFF000080}},
        DecodeCase{"rgba32_alphabitfields_after_header",
                   {.width = 1,
                    .height = 1,
                    .bitCount = 32,
                    .compression = 6,
                    .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
                    .pixels = {255, 0, 0, 0x40}},
                   1,
                   1,
                   4,
                   false,
                   {0xFF000040}},
        DecodeCase{"os2_core_header_three_byte_palette",
                   {.headerSize = 12,
                    .width = 2,
                    .height = 1,
                    .bitCount = 8,
                    .palette = {0xFF0000, 0x00FF00},
                    .pixels = {1, 0, 0, 0}},
                   2,
                   1,
                   3,
                   true,
                   {green, red}},
        DecodeCase{"index_past_the_colour_table_reads_black",
                   {.width = 2,
                    .height = 1,
                    .bitCount = 8,
                    .colorsUsed = 1,
                    .palette = {0xFFFFFF},
                    .pixels = {0, 5, 0, 0}},
                   2,
                   1,
                   3,
                   true,
                   {white, black}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

using imaging::test::RefusedCase;

// Each RefusedCase pairs an input with its outcome: nullopt where decodeBmp must return nothing,
// otherwise the ErrorCode it must raise.
class BmpRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(BmpRefused, EndsInNothingOrTheRightError) {
    imaging::test::expectRefused(&imaging::decodeBmp, GetParam());
}

// Drops bytes from the end; drop must not exceed the size.
Bytes truncated(Bytes b, size_t drop) {
    b.resize(b.size() - drop);
    return b;
}

// A 2 x 2 picture at 24 bits: 6 bytes a row padded to 8, so 16 bytes of pixels in a 70-byte file.
const BmpFields rgb2x2{.width = 2, .height = 2, .pixels = Bytes(16, 0x7F)};

// Inputs that are not BMP at all (empty, a PNG signature) must give nothing, while a BMP that
// breaks a rule raises. Dropping 30 of 70 bytes leaves 40, which ends inside the 54 bytes of
// headers. Dropping 4 cuts the last row short. The RLE literal asks for 8 indices with only 2
// bytes left. The mask 0xF00F has its set bits apart. The 100000-squared claim must raise
// TooLarge, not Damaged.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, BmpRefused,
    testing::Values(
        RefusedCase{"empty", {}, std::nullopt},
        RefusedCase{"png_signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, std::nullopt},
        RefusedCase{"file_header_cut_short", {'B', 'M', 0, 0, 0}, ErrorCode::Damaged},
        RefusedCase{"info_header_cut_short", truncated(makeBmp(rgb2x2), 30), ErrorCode::Damaged},
        RefusedCase{"pixel_rows_cut_short", truncated(makeBmp(rgb2x2), 4), ErrorCode::Damaged},
        RefusedCase{"two_planes", makeBmp({.width = 2, .height = 2, .planes = 2, .pixels = Bytes(16)}),
                    ErrorCode::Damaged},
        RefusedCase{"bit_count_3", makeBmp({.width = 2, .height = 2, .bitCount = 3, .pixels = Bytes(16)}),
                    ErrorCode::Damaged},
        RefusedCase{"zero_width", makeBmp({.width = 0, .height = 2, .pixels = Bytes(16)}),
                    ErrorCode::Damaged},
        RefusedCase{"header_size_8", makeBmp({.headerSize = 8, .pixels = Bytes(4)}), ErrorCode::Damaged},
        RefusedCase{"rle_top_down",
                    makeBmp({.width = 2,
                             .height = -2,
                             .bitCount = 8,
                             .compression = 1,
                             .palette = {0},
                             .pixels = {0, 1}}),
                    ErrorCode::Damaged},
        RefusedCase{
            "rle_without_end_marker",
            makeBmp(
                {.width = 2, .height = 2, .bitCount = 8, .compression = 1, .palette = {0}, .pixels = {2, 0}}),
            ErrorCode::Damaged},
        RefusedCase{"rle_literal_past_the_end",
                    makeBmp({.width = 8,
                             .height = 1,
                             .bitCount = 8,
                             .compression = 1,
                             .palette = {0},
                             .pixels = {0, 8, 1, 2}}),
                    ErrorCode::Damaged},
        RefusedCase{"mask_with_a_gap",
                    makeBmp({.width = 1,
                             .height = 1,
                             .bitCount = 16,
                             .compression = 3,
                             .masks = {0xF00F, 0x00F0, 0x0F00},
                             .pixels = {0, 0, 0, 0}}),
                    ErrorCode::Damaged},
        RefusedCase{"embedded_jpeg", makeBmp({.compression = 4, .pixels = Bytes(4)}), ErrorCode::Unsupported},
        // A 60-byte file that claims 100000 x 100000 pixels is refused before any pixel memory exists.
        RefusedCase{"claims_100000_squared", makeBmp({.width = 100000, .height = 100000, .pixels = Bytes(4)}),
                    ErrorCode::TooLarge}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A few bytes that claim a picture inside the budget (15000 x 15000 at 24 bits: 675 MB) are refused
// before anything of that size is touched.
TEST(BmpRefused, ABigClaimWithoutItsRowsTouchesNoPictureSizedMemory) {
    // Only 64 of the 15000 * 15000 * 3 = 675,000,000 claimed pixel bytes are present.
    const Bytes bmp = makeBmp({.width = 15000, .height = 15000, .pixels = Bytes(64, 0x7F)});
    const uint64_t before = imaging::test::peakResidentBytes();
    EXPECT_THROW(imaging::decodeBmp(bmp), ImageError);
    // Peak resident memory may grow by less than 64 MiB across the decode, far below the claimed
    // size, so the length check has to come before any allocation of that size.
    EXPECT_LT(imaging::test::peakResidentBytes() - before, 64u << 20);
}

// A 1,102-byte RLE8 file that claims 20000 x 20000 and whose data ends at once would take 400 MB of
// indices; it is refused, naming the claim, before any is allocated.
TEST(BmpRefused, ASmallRleFileClaimingAHugePictureTouchesNoPictureSizedMemory) {
    // A full 256-entry grey palette: entry i is i * 0x010101.
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101;
    // The 24 zero bytes are twelve end-of-line escapes, far too few for 20000 rows; 14 + 40 + 1024
    // + 24 = 1102 bytes in all.
    const Bytes bmp = makeBmp({.width = 20000,
                               .height = 20000,
                               .bitCount = 8,
                               .compression = 1,
                               .palette = palette,
                               .pixels = Bytes(24, 0)});
    ASSERT_EQ(bmp.size(), 1102u);
    const uint64_t before = imaging::test::peakResidentBytes();
    // expectImageError returns the error text, so the test can look for the claimed size in it.
    const std::string text =
        imaging::test::expectImageError(ErrorCode::TooLarge, [&] { imaging::decodeBmp(bmp); });
    EXPECT_LT(imaging::test::peakResidentBytes() - before, 64u << 20);
    EXPECT_NE(text.find("20000 x 20000"), std::string::npos) << text;
}

// Pictures of every kind the encoder takes, filled with a pattern that varies every sample.
Image pattern(uint8_t channels, uint8_t bitDepth, bool palette) {
    Image image;
    image.width = 5;  // 15 or 20 bytes a row: padding is needed
    image.height = 3;
    image.channels = channels;
    image.bitDepth = bitDepth;
    image.frames.resize(1);
    // The palette picture cycles indices 0, 1, 2 over its 15 pixels. With 4 channels the green
    // entry has alpha 100, so the encoder has to keep alpha.
    if (palette) {
        image.palette = std::vector<imaging::PaletteEntry>{
            {255, 0, 0, 255}, {0, 255, 0, uint8_t(channels == 4 ? 100 : 255)}, {0, 0, 255, 255}};
        for (uint32_t i = 0; i < 15; ++i) image.frames[0].data.push_back(uint8_t(i % 3));
        return image;
    }
    const size_t samples = size_t(image.width) * image.height * channels;
    // Sample i is i * 37 mod 256, so neighbouring samples and channels differ.
    for (size_t i = 0; i < samples; ++i) {
        const uint16_t v = uint16_t(i * 37 % 256);
        if (bitDepth == 8) {
            image.frames[0].data.push_back(uint8_t(v));
        } else {
            // A 16-bit sample is v * 257 plus i % 7, copied in host byte order; the added low bits
            // probe how 16 bits are brought down to 8. For example, i = 1 gives 37 * 257 + 1 =
            // 9510.
            const uint16_t wide = uint16_t(v * 257 + (i % 7));
            image.frames[0].data.resize(image.frames[0].data.size() + 2);
            std::memcpy(&image.frames[0].data[image.frames[0].data.size() - 2], &wide, 2);
        }
    }
    return image;
}

// alpha says whether the file must carry an alpha channel; it is true for grey with alpha, RGBA
// and a palette with a non-opaque entry.
struct EncodeCase {
    const char* name;
    Image image;
    bool alpha;
};

class BmpEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(BmpEncode, WritesALayoutReadBackExactly) {
    const EncodeCase& c = GetParam();
    const Bytes bmp = imaging::encodeBmp(c.image);
    ASSERT_GE(bmp.size(), 54u);
    // The info header starts at 14, so its size is at 14, the height at 22, the bit count at 28
    // and the compression at 30; the file size is at 2.
    const uint32_t headerSize = imaging::le::u32(&bmp[14]);
    const uint16_t bitCount = imaging::le::u16(&bmp[28]);
    // With alpha the encoder must write a 124-byte header, 32 bits and compression 3 (bitfields);
    // without alpha, the 40-byte header, 24 bits and no compression.
    EXPECT_EQ(headerSize, c.alpha ? 124u : 40u);
    EXPECT_EQ(bitCount, c.alpha ? 32 : 24);
    EXPECT_EQ(imaging::le::u32(&bmp[30]), c.alpha ? 3u : 0u);
    const uint32_t stride = c.alpha ? 20 : 16;  // 5 pixels, rows padded to 4 bytes
    // With 3 rows this gives 14 + 40 + 16 * 3 = 102 bytes without alpha and 14 + 124 + 20 * 3 =
    // 198 with alpha.
    EXPECT_EQ(bmp.size(), 14 + headerSize + stride * 3);
    EXPECT_EQ(imaging::le::u32(&bmp[2]), bmp.size());
    EXPECT_GT(imaging::le::i32(&bmp[22]), 0) << "rows are stored bottom-up";

    // Read back, grey comes out as 3 or 4 channels, and the pixels must equal the source's own
    // 8-bit RGBA rendering exactly, the 16-bit cases included.
    const std::optional<Image> back = imaging::decodeBmp(bmp);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, c.alpha ? 4 : 3);
    EXPECT_EQ(rgbaPixels(*back), rgbaPixels(c.image));

    // Another reader sees the same pixels.
    const QImage qt = QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()), int(bmp.size()), "BMP");
    ASSERT_FALSE(qt.isNull());
    EXPECT_EQ(qt.hasAlphaChannel(), c.alpha);
    const std::vector<uint32_t> expected = rgbaPixels(c.image);
    // QImage rows run top first like rgbaPixels, so pixel (x, y) is index y * 5 + x.
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x) {
            const QRgb p = qt.pixel(x, y);
            const uint32_t got = uint32_t(qRed(p)) << 24 | uint32_t(qGreen(p)) << 16 |
                                 uint32_t(qBlue(p)) << 8 | uint32_t(qAlpha(p));
            EXPECT_EQ(got, expected[size_t(y) * 5 + x]) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Pictures, BmpEncode,
                         testing::Values(EncodeCase{"rgb8", pattern(3, 8, false), false},
                                         EncodeCase{"rgba8", pattern(4, 8, false), true},
                                         EncodeCase{"grey8", pattern(1, 8, false), false},
                                         EncodeCase{"grey_alpha8", pattern(2, 8, false), true},
                                         EncodeCase{"rgb16", pattern(3, 16, false), false},
                                         EncodeCase{"rgba16", pattern(4, 16, false), true},
                                         EncodeCase{"palette_opaque", pattern(3, 8, true), false},
                                         EncodeCase{"palette_with_alpha", pattern(4, 8, true), true}),
                         [](const testing::TestParamInfo<EncodeCase>& info) {
                             return std::string(info.param.name);
                         });

// A second frame with every sample inverted must not show up in the file.
TEST(BmpEncode, WritesTheFirstFrameOnly) {
    Image image = pattern(3, 8, false);
    image.frames.push_back(image.frames[0]);
    for (uint8_t& v : image.frames[1].data) v = uint8_t(255 - v);
    const std::optional<Image> back = imaging::decodeBmp(imaging::encodeBmp(image));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames.size(), 1u);
    image.frames.pop_back();
    EXPECT_EQ(rgbaPixels(*back), rgbaPixels(image));
}

// One sample short of width * height * channels makes the frame unreadable, and encoding must
// raise.
TEST(BmpEncode, RefusesAPictureItCannotRead) {
    Image image = pattern(3, 8, false);
    image.frames[0].data.pop_back();
    EXPECT_THROW(imaging::encodeBmp(image), ImageError);
}

// g holds the good files, q the questionable and b the bad; html holds the reference PNGs.
const fs::path suite = fs::path(MORPH_CORPUS_DIR) / "bmp" / "bmpsuite";

// The good files against the suite's reference renderings; several files share one. The references
// are exact but for the 8-bit ones, whose palette rounds some levels one step off the files' own.
TEST(BmpSuite, GoodFilesMatchTheirReferenceRenderings) {
    struct Pair {
        const char* file;
        const char* reference;
        int tolerance;
    };
    // Several files share one reference, such as pal1wb against pal1 and rgb32 against rgb24;
    // tolerance is the largest channel difference allowed.
    const Pair pairs[] = {
        {"pal1", "pal1", 0},
        {"pal1wb", "pal1", 0},
        {"pal1bg", "pal1bg", 0},
        {"pal4", "pal4", 0},
        {"pal4rle", "pal4", 0},
        {"pal8", "pal8", 1},
        {"pal8-0", "pal8", 1},
        {"pal8os2", "pal8", 1},
        {"pal8rle", "pal8", 1},
        {"pal8topdown", "pal8", 1},
        {"pal8v4", "pal8", 1},
        {"pal8v5", "pal8", 1},
        {"pal8w124", "pal8w124", 1},
        {"pal8w125", "pal8w125", 1},
        {"pal8w126", "pal8w126", 1},
        {"pal8nonsquare", "pal8nonsquare-e", 1},
        {"rgb16", "rgb16", 0},
        {"rgb16-565", "rgb16-565", 0},
        {"rgb16-565pal", "rgb16-565", 0},
        {"rgb24", "rgb24", 0},
        {"rgb24pal", "rgb24", 0},
        {"rgb32", "rgb24", 0},
        {"rgb32bf", "rgb24", 0},
    };
    for (const auto& [file, reference, tolerance] : pairs) {
        SCOPED_TRACE(file);
        const std::optional<Image> image =
            imaging::decodeBmp(readFile(suite / "g" / (std::string(file) + ".bmp")));
        ASSERT_TRUE(image);
        QImage ref(QString::fromStdString((suite / "html" / (std::string(reference) + ".png")).string()));
        ASSERT_FALSE(ref.isNull());
        // Converted to RGBA8888 so that each pixel's bytes are R, G, B, A, matching the 24 - 8c
        // shifts applied to the packed values.
        ref = ref.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(image->width, uint32_t(ref.width()));
        ASSERT_EQ(image->height, uint32_t(ref.height()));
        const std::vector<uint32_t> got = rgbaPixels(*image);
        // worst keeps the largest absolute difference over every channel of every pixel.
        int worst = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                const uchar* p = ref.constScanLine(y) + 4 * x;
                const uint32_t g = got[size_t(y) * ref.width() + x];
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(int(g >> (24 - 8 * c) & 0xFF) - int(p[c])));
            }
        EXPECT_LE(worst, tolerance) << "largest channel difference";
    }
}

// Questionable and bad files: a picture, nothing or an ImageError, never anything else.
TEST(BmpSuite, EveryFileEndsInAPictureNothingOrAnError) {
    // An exception other than ImageError is not caught here, so it fails the test.
    for (const char* folder : {"g", "q", "b"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(suite / folder)) {
            SCOPED_TRACE(entry.path().string());
            try {
                const std::optional<Image> image = imaging::decodeBmp(readFile(entry.path()));
                // A decoded picture must have one frame of exactly frameBytes bytes.
                if (image) {
                    EXPECT_EQ(image->frames.size(), 1u);
                    EXPECT_EQ(image->frames[0].data.size(), image->frameBytes());
                }
                // Files in g must decode; nothing or an error is accepted only in q and b.
                if (std::string(folder) == "g") {
                    EXPECT_TRUE(image);
                }
            } catch (const ImageError& e) {
                EXPECT_NE(std::string(folder), "g") << e.what();
            }
        }
    }
}

}  // namespace
