/*
 * Tests the GIF decoder and encoder. GifBuilder writes small files block by block, and each
 * DecodeCase feeds one to decodeGif. The test compares every composited frame as 0xRRGGBBAA
 * pixels, checks whether a palette survived, and checks delays and the loop count. RefusedCase
 * lists files that must come back as nothing or as a given error. Encoder tests decode what
 * encodeGif writes and compare through toRgba8. Further tests bound the memory a huge claimed
 * screen may cost, make each large encoder allocation fail in turn, and run every corpus file.
 */
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "fixtures_failing_allocation.h"
#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/limits.h"

namespace {

using imaging::Bytes;
using imaging::ErrorCode;
using imaging::Image;
using imaging::ImageError;
using imaging::PaletteEntry;

// A GIF file put together block by block. Pixel data is LZW-coded as plain literals, with a clear
// code often enough that the code width never grows.
class GifBuilder {
public:
    // Writes the version, the screen size low byte first, and a packed field whose 0x80 bit and
    // low three size bits are set only when a global table is given, followed by zero background
    // and aspect bytes. With `four`, bits is 2, the field is 0xF1, and 12 table bytes follow.
    GifBuilder(uint16_t width, uint16_t height, std::vector<PaletteEntry> global = {},
               const char* version = "GIF89a") {
        m_bytes.assign(version, version + 6);
        put16(width);
        put16(height);
        const int bits = tableBits(global.size());
        m_bytes.push_back(uint8_t(global.empty() ? 0x70 : 0xF0 | (bits - 1)));
        m_bytes.push_back(0);
        m_bytes.push_back(0);
        putTable(global, bits);
    }

    // A graphic control extension for the next frame. It holds the disposal in bits 2 to 4, bit 0
    // set only for a transparent index of 0 or more, the delay in hundredths of a second, the
    // index (0 when none) and the terminator.
    GifBuilder& control(uint16_t delayCs, int transparent = -1, int disposal = 0) {
        m_bytes.insert(m_bytes.end(), {0x21, 0xF9, 4, uint8_t(disposal << 2 | (transparent >= 0 ? 1 : 0))});
        put16(delayCs);
        m_bytes.insert(m_bytes.end(), {uint8_t(transparent >= 0 ? transparent : 0), 0});
        return *this;
    }

    // The NETSCAPE2.0 application extension: a three-byte sub-block holding 1 and the loop count
    // low byte first, then the terminator. Files without it are expected to decode with loopCount
    // 1.
    GifBuilder& loop(uint16_t count) {
        m_bytes.insert(m_bytes.end(), {0x21, 0xFF, 11});
        m_bytes.insert(m_bytes.end(), {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
        m_bytes.insert(m_bytes.end(), {3, 1});
        put16(count);
        m_bytes.push_back(0);
        return *this;
    }

    // `indices` are written in stored order, so an interlaced frame takes its rows already in
    // interlace order.
    GifBuilder& frame(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                      const std::vector<uint8_t>& indices, const std::vector<PaletteEntry>& local = {},
                      bool interlaced = false) {
        m_bytes.push_back(0x2C);
        put16(left), put16(top), put16(width), put16(height);
        const int bits = tableBits(local.size());
        m_bytes.push_back(uint8_t((local.empty() ? 0 : 0x80 | (bits - 1)) | (interlaced ? 0x40 : 0)));
        putTable(local, bits);
        putLzw(indices);
        return *this;
    }

    // Appends the trailer byte 0x3B; unfinished() gives the bytes without it, for files cut short.
    Bytes finish() {
        m_bytes.push_back(0x3B);
        return m_bytes;
    }
    Bytes unfinished() const { return m_bytes; }

private:
    // The fewest bits, at least 1, whose power of two holds `entries`: 4 entries need 2, 5 need 3,
    // 256 need 8.
    static int tableBits(size_t entries) {
        int bits = 1;
        while ((size_t(1) << bits) < entries) ++bits;
        return bits;
    }
    void put16(uint16_t v) { m_bytes.insert(m_bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void putTable(const std::vector<PaletteEntry>& table, int bits) {
        if (table.empty()) return;
        // The table is padded to its full power-of-two length with zero entries. Only r, g and b
        // are written, so an entry's alpha never reaches the file.
        for (size_t i = 0; i < (size_t(1) << bits); ++i) {
            const PaletteEntry e = i < table.size() ? table[i] : PaletteEntry{};
            m_bytes.insert(m_bytes.end(), {e.r, e.g, e.b});
        }
    }
    void putLzw(const std::vector<uint8_t>& indices) {
        const int minCodeSize = 8;
        // With a minimum code size of 8, every index is a literal below 256, the clear code is 256
        // and the end code 257, all sent 9 bits wide.
        const uint32_t clear = 1u << minCodeSize, end = clear + 1;
        const int width = minCodeSize + 1;
        Bytes packed;
        uint32_t buffer = 0;
        int filled = 0;
        auto code = [&](uint32_t c) {
            // Codes are packed least significant bit first; fewer than 8 bits stay buffered
            // between calls, so the buffer never holds more than 16.
            buffer |= c << filled;
            filled += width;
            while (filled >= 8) {
                packed.push_back(uint8_t(buffer));
                buffer >>= 8;
                filled -= 8;
            }
        };
        for (size_t i = 0; i < indices.size(); ++i) {
            // After a clear, the decoder's next free code is 258 and each later literal adds one
            // entry. So 254 literals bring it to 511, still within 9 bits, and a clear every 254
            // codes keeps the width fixed.
            if (i % (clear - 2) == 0) code(clear);
            code(indices[i]);
        }
        code(end);
        // The last partial byte goes out with its unused high bits zero.
        if (filled > 0) packed.push_back(uint8_t(buffer));
        m_bytes.push_back(uint8_t(minCodeSize));
        // The data goes out in sub-blocks of at most 255 bytes, each after its length byte. For
        // example, 600 bytes become 255, 255 and 90, and a zero-length block ends the data.
        for (size_t i = 0; i < packed.size(); i += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - i);
            m_bytes.push_back(uint8_t(n));
            m_bytes.insert(m_bytes.end(), packed.begin() + long(i), packed.begin() + long(i + n));
        }
        m_bytes.push_back(0);
    }

    Bytes m_bytes;
};

// Black, red, green and blue, all opaque. The constants below are the same colours as 0xRRGGBBAA,
// and clear matches how visiblePixels writes a fully transparent pixel.
const std::vector<PaletteEntry> four = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
constexpr uint32_t K = 0x000000FF, R = 0xFF0000FF, G = 0x00FF00FF, B = 0x0000FFFF, clear = 0, W = 0xFFFFFFFF;

// Each frame's pixels as 0xRRGGBBAA, with every fully transparent pixel written as 0.
std::vector<std::vector<uint32_t>> framePixels(const Image& image) {
    std::vector<std::vector<uint32_t>> frames;
    for (uint32_t f = 0; f < image.frames.size(); ++f)
        frames.push_back(imaging::test::visiblePixels(image, f));
    return frames;
}

struct DecodeCase {
    const char* name;
    Bytes gif;
    uint32_t width, height;
    std::vector<std::vector<uint32_t>> frames;
    std::optional<size_t> paletteSize;  // nothing: an RGBA picture
    // Expected delays in milliseconds; when left empty they are not checked.
    std::vector<uint32_t> durations = {};
    uint32_t loopCount = 1;
};
// Lets gtest show a case by its name in failure messages.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class GifDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(GifDecode, CompositesEveryFrameOntoTheCanvas) {
    const DecodeCase& c = GetParam();
    const std::optional<Image> image = imaging::decodeGif(c.gif);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(framePixels(*image), c.frames);
    ASSERT_EQ(image->hasPalette(), c.paletteSize.has_value());
    // A palette picture must keep one index byte per canvas pixel in every frame.
    if (c.paletteSize) {
        EXPECT_EQ(image->palette->size(), *c.paletteSize);
        for (const imaging::Frame& frame : image->frames)
            EXPECT_EQ(frame.data.size(), size_t(c.width) * c.height);
    }
    if (!c.durations.empty()) {
        std::vector<uint32_t> durations;
        for (const imaging::Frame& frame : image->frames) durations.push_back(frame.durationMs);
        EXPECT_EQ(durations, c.durations);
    }
    EXPECT_EQ(image->loopCount, c.loopCount);
}

// Cases that leave some pixel clear expect one more palette entry than the table has, unless the
// first frame's transparent index already supplies it or the table is full, which forces RGBA. A
// zero screen takes its size from the first frame, left + width by top + height: 1 + 1 by 0 + 2.
// Delays of 20 and 3 hundredths come back as 200 and 30 ms.
INSTANTIATE_TEST_SUITE_P(
    Files, GifDecode,
    testing::Values(
        // Every frame in the global table and no pixel left clear: the table as giflib read it.
        DecodeCase{"palette_picture_keeps_the_table", GifBuilder(2, 2, four).frame(0, 0, 2, 2, {0, 1, 2, 3}).finish(),
                   2, 2, {{K, R, G, B}}, 4},
        DecodeCase{"gif87a", GifBuilder(1, 1, four, "GIF87a").frame(0, 0, 1, 1, {2}).finish(), 1, 1, {{G}}, 4},
        // Pixels no frame covers are clear, through an entry added to the table.
        DecodeCase{"frame_clipped_to_the_screen", GifBuilder(3, 2, four).frame(1, 1, 3, 2, {1, 2, 3, 1, 1, 1}).finish(),
                   3, 2, {{clear, clear, clear, clear, R, G}}, 5},
        DecodeCase{"frame_entirely_outside", GifBuilder(2, 1, four).frame(0, 0, 2, 1, {1, 1}).frame(5, 5, 1, 1, {2}).finish(),
                   2, 1, {{R, R}, {R, R}}, 4},
        DecodeCase{"zero_screen_takes_the_first_frame", GifBuilder(0, 0, four).frame(1, 0, 1, 2, {1, 2}).finish(), 2, 2,
                   {{clear, R, clear, G}}, 5},
        // Rows of an interlaced frame arrive as 0, 4, 2, 6, 1, 3, 5, 7 (here: values 0..7 in that order).
        DecodeCase{"interlaced_rows",
                   GifBuilder(1, 8, {{0, 0, 0, 255}, {1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}, {5, 5, 5, 255}, {6, 6, 6, 255}, {7, 7, 7, 255}})
                       .frame(0, 0, 1, 8, {0, 4, 2, 6, 1, 3, 5, 7}, {}, true)
                       .finish(),
                   1, 8, {{0x000000FF, 0x010101FF, 0x020202FF, 0x030303FF, 0x040404FF, 0x050505FF, 0x060606FF, 0x070707FF}}, 8},
        DecodeCase{"transparent_index_shows_the_frame_below",
                   GifBuilder(2, 1, four).frame(0, 0, 2, 1, {1, 1}).control(0, 3).frame(0, 0, 2, 1, {3, 2}).finish(), 2, 1,
                   {{R, R}, {R, G}}, 4},
        // The first frame's transparent index is the clear entry: no entry is added.
        DecodeCase{"first_transparent_index_is_the_clear_entry",
                   GifBuilder(2, 1, four).control(0, 0).frame(0, 0, 2, 1, {0, 3}).finish(), 2, 1, {{clear, B}}, 4},
        DecodeCase{"dispose_background_clears_the_rectangle",
                   GifBuilder(2, 1, four).frame(0, 0, 2, 1, {1, 1}).control(0, -1, 2).frame(1, 0, 1, 1, {2}).frame(0, 0, 1, 1, {3}).finish(),
                   2, 1, {{R, R}, {R, G}, {B, clear}}, 5},
        DecodeCase{"dispose_previous_restores_the_canvas",
                   GifBuilder(2, 1, four).frame(0, 0, 2, 1, {1, 1}).control(0, -1, 3).frame(0, 0, 2, 1, {2, 2}).frame(1, 0, 1, 1, {3}).finish(),
                   2, 1, {{R, R}, {G, G}, {R, B}}, 4},
        DecodeCase{"dispose_previous_on_the_first_frame_clears",
                   GifBuilder(2, 1, four).control(0, -1, 3).frame(0, 0, 2, 1, {1, 1}).frame(0, 0, 1, 1, {2}).finish(), 2, 1,
                   {{R, R}, {G, clear}}, 5},
        DecodeCase{"local_table_gives_rgba",
                   GifBuilder(2, 1, four).frame(0, 0, 2, 1, {1, 1}).frame(1, 0, 1, 1, {0}, {{255, 255, 255, 255}, {0, 0, 0, 255}}).finish(),
                   2, 1, {{R, R}, {R, W}}, std::nullopt},
        // A drawn pixel whose index is the first frame's transparent one cannot stay in the palette.
        DecodeCase{"clear_index_drawn_opaque_gives_rgba",
                   GifBuilder(2, 1, four).control(0, 1).frame(0, 0, 2, 1, {1, 2}).frame(0, 0, 1, 1, {1}).finish(), 2, 1,
                   {{clear, G}, {R, G}}, std::nullopt},
        DecodeCase{"full_table_and_a_hole_gives_rgba",
                   GifBuilder(2, 1, std::vector<PaletteEntry>(256, PaletteEntry{9, 9, 9, 255})).frame(0, 0, 1, 1, {5}).finish(), 2, 1,
                   {{0x090909FF, clear}}, std::nullopt},
        DecodeCase{"delays_and_loop_count",
                   GifBuilder(1, 1, four).loop(7).control(20).frame(0, 0, 1, 1, {1}).control(3).frame(0, 0, 1, 1, {2}).finish(), 1, 1,
                   {{R}, {G}}, 4, {200, 30}, 7},
        // Whole frames before the cut are kept; the frame the data ends in is left out.
        DecodeCase{"cut_inside_the_second_frame",
                   [] {
                       Bytes b = GifBuilder(1, 1, four).frame(0, 0, 1, 1, {1}).frame(0, 0, 1, 1, {2}).unfinished();
                       // Dropping 4 bytes removes the second frame's sub-block terminator and
                       // three of its four LZW data bytes, while the first frame stays whole.
                       b.resize(b.size() - 4);
                       return b;
                   }(),
                   1, 1, {{R}}, 4},
        DecodeCase{"no_trailer", GifBuilder(1, 1, four).frame(0, 0, 1, 1, {3}).unfinished(), 1, 1, {{B}}, 4}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

using imaging::test::RefusedCase;

class GifRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(GifRefused, EndsInNothingOrTheRightError) {
    imaging::test::expectRefused(&imaging::decodeGif, GetParam());
}

// Frames of one pixel and index 1, with a trailer; used to go one past maxFrames.
Bytes manyFrames(size_t count) {
    GifBuilder b(1, 1, four);
    for (size_t i = 0; i < count; ++i) b.frame(0, 0, 1, 1, {1});
    return b.finish();
}

// Files that are not GIF at all (empty, a PNG signature, an unknown version) must give nothing. A
// GIF header with too little data or no frame must give Damaged, and sizes or frame counts beyond
// the limits must give TooLarge.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, GifRefused,
    testing::Values(
        RefusedCase{"empty", {}, std::nullopt},
        RefusedCase{"png_signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, std::nullopt},
        RefusedCase{
            "unknown_version", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, std::nullopt},
        RefusedCase{"screen_cut_short", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, ErrorCode::Damaged},
        RefusedCase{"no_frames", GifBuilder(1, 1, four).finish(), ErrorCode::Damaged},
        RefusedCase{
            "cut_inside_the_only_frame",
            [] {
                Bytes b = GifBuilder(4, 4, four).frame(0, 0, 4, 4, std::vector<uint8_t>(16, 1)).unfinished();
                // The frame's 18 nine-bit codes fill a 21-byte sub-block. Dropping 8 bytes removes
                // its terminator and last 7 data bytes, so no whole frame remains.
                b.resize(b.size() - 8);
                return b;
            }(),
            ErrorCode::Damaged},
        // A 30-byte file whose screen claims 65535 x 65535 pixels, refused before any canvas exists.
        RefusedCase{"screen_over_the_budget", GifBuilder(65535, 65535, four).frame(0, 0, 1, 1, {1}).finish(),
                    ErrorCode::TooLarge},
        RefusedCase{"first_frame_over_the_budget_on_a_zero_screen",
                    GifBuilder(0, 0, four).frame(0, 0, 65535, 65535, {1}).finish(), ErrorCode::TooLarge},
        RefusedCase{"more_frames_than_an_animation_may_have", manyFrames(imaging::maxFrames + 1),
                    ErrorCode::TooLarge}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Mean absolute difference per byte of the two frames' RGBA, alpha included; both pictures must be
// the same size.
double meanError(const Image& a, const Image& b, uint32_t frame = 0) {
    const std::vector<uint8_t> x = imaging::test::toRgba8(a, frame), y = imaging::test::toRgba8(b, frame);
    double total = 0;
    for (size_t i = 0; i < x.size(); ++i) total += std::abs(int(x[i]) - int(y[i]));
    return total / double(x.size());
}

// Red rises with x, green with y and blue falls with x, while a fourth channel stays 255. Width
// and height must be at least 2, since the ramps divide by width - 1 and height - 1. For width
// 120, x = 60 gives 60 * 255 / 119 = 128.
Image gradientImage(uint32_t width, uint32_t height, uint8_t channels) {
    Image image = imaging::makeImage(width, height, channels);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < channels; ++c)
                image.frames[0].data[(size_t(y) * width + x) * channels + c] =
                    uint8_t(c == 0   ? x * 255 / (width - 1)
                            : c == 1 ? y * 255 / (height - 1)
                            : c == 2 ? 255 - x * 255 / (width - 1)
                                     : 255);
    return image;
}

// Entries of the global colour table, from the logical screen descriptor.
size_t globalTableSize(const Bytes& gif) {
    // Byte 10 follows the six-byte version and the two 16-bit screen sizes. When its 0x80 bit is
    // set, the table holds 2 << (low three bits) entries, so 0xF7 means 256.
    return gif[10] & 0x80 ? size_t(2) << (gif[10] & 7) : 0;
}

TEST(GifEncode, StillPictureRoundTripsThroughAPaletteOfAtMost256Colours) {
    // The large picture is coded on a second thread while it is dithered.
    const struct {
        uint32_t width, height;
        uint8_t channels;
    } cases[] = {{120, 80, 1}, {120, 80, 3}, {700, 400, 3}};
    // Grey, RGB and a larger RGB picture must each come back as one palette frame of at most 256
    // colours, written with a full 256-entry global table.
    for (const auto& c : cases) {
        const uint8_t channels = c.channels;
        const Image source = gradientImage(c.width, c.height, channels);
        const Bytes gif = imaging::encodeGif(source);
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
        EXPECT_EQ(globalTableSize(gif), 256u);
        const std::optional<Image> back = imaging::decodeGif(gif);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, c.width);
        EXPECT_EQ(back->height, c.height);
        ASSERT_EQ(back->frames.size(), 1u);
        ASSERT_TRUE(back->hasPalette());
        EXPECT_LE(back->palette->size(), 256u);
        // Dithering trades a little noise for smooth ramps; a palette that missed colours is far off.
        EXPECT_LT(meanError(source, *back), 10.0) << int(channels);
    }
}

TEST(GifEncode, AnimationKeepsFramesDelaysAndLoopCount) {
    // Three 16 x 8 RGB frames, each one colour. The durations are whole hundredths of a second,
    // the unit GIF stores, so they must return exactly.
    Image source = imaging::makeImage(16, 8, 3, 8, 3);
    const uint8_t colours[3][3] = {{200, 20, 20}, {20, 200, 20}, {20, 20, 200}};
    const uint32_t durations[3] = {100, 250, 30};
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < source.frames[f].data.size(); ++i)
            source.frames[f].data[i] = colours[f][i % 3];
        source.frames[f].durationMs = durations[f];
    }
    source.loopCount = 5;
    const std::optional<Image> back = imaging::decodeGif(imaging::encodeGif(source));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frames.size(), 3u);
    EXPECT_EQ(back->loopCount, 5u);
    for (uint32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(back->frames[f].durationMs, durations[f]);
        EXPECT_LT(meanError(source, *back, f), 3.0) << f;
    }
}

TEST(GifEncode, KeepsTransparencyAcrossFrames) {
    // Frame 1 opaque red; frame 2 transparent on the left: red must not show through there.
    Image source = imaging::makeImage(8, 4, 4, 8, 2);
    // 8 x 4 gives 32 pixels, and p % 8 < 4 selects the left four columns.
    for (size_t p = 0; p < 32; ++p) {
        uint8_t* a = &source.frames[0].data[p * 4];
        a[0] = 220, a[1] = 10, a[2] = 10, a[3] = 255;
        uint8_t* b = &source.frames[1].data[p * 4];
        const bool left = p % 8 < 4;
        b[0] = 10, b[1] = 10, b[2] = 220, b[3] = left ? 40 : 200;  // below 128: transparent
    }
    const std::optional<Image> back = imaging::decodeGif(imaging::encodeGif(source));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frames.size(), 2u);
    for (uint32_t f = 0; f < 2; ++f) {
        const std::vector<uint8_t> rgba = imaging::test::toRgba8(*back, f);
        for (size_t p = 0; p < 32; ++p) {
            // Only the left half of frame 2 may be transparent. Everywhere else alpha must be 255
            // and the frame's strong channel within 8 of 220.
            const bool transparent = f == 1 && p % 8 < 4;
            EXPECT_EQ(rgba[p * 4 + 3], transparent ? 0 : 255) << f << " " << p;
            if (!transparent) {
                EXPECT_NEAR(rgba[p * 4 + (f == 0 ? 0 : 2)], 220, 8) << f << " " << p;
            }
        }
    }
}

TEST(GifEncode, TakesPalettePicturesAndSixteenBitSamples) {
    // A five-entry palette with alpha and a 16-bit RGBA picture. After the round trip only alpha
    // is compared, thresholded at 128 to the 0 or 255 that GIF holds.
    const Image palette = imaging::test::palettePatternImage(9, 7, 5, true);
    const Image wide = imaging::test::patternImage(9, 7, 4, 16);
    for (const Image* source : {&palette, &wide}) {
        const std::optional<Image> back = imaging::decodeGif(imaging::encodeGif(*source));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, 9u);
        EXPECT_EQ(back->height, 7u);
        const std::vector<uint8_t> want = imaging::test::toRgba8(*source),
                                   got = imaging::test::toRgba8(*back);
        for (size_t p = 0; p < want.size(); p += 4)
            EXPECT_EQ(got[p + 3], want[p + 3] < 128 ? 0 : 255) << p / 4;
    }
}

TEST(GifEncode, RefusesPicturesTheFormatCannotHold) {
    // 70000 is beyond the 16-bit width a GIF screen can state. The second picture's 5 bytes fall
    // short of the 12 that a 2 x 2 RGB frame needs.
    Image tooWide;
    tooWide.width = 70000;
    tooWide.height = 1;
    tooWide.channels = 3;
    tooWide.frames.push_back(imaging::Frame{Bytes(70000 * 3, 0), 0});
    EXPECT_THROW(imaging::encodeGif(tooWide), ImageError);
    Image broken = imaging::makeImage(2, 2, 3);
    broken.frames[0].data.resize(5);
    EXPECT_THROW(imaging::encodeGif(broken), ImageError);
}

// A file of a few hundred bytes whose logical screen claims 18425 x 17993 around one 32 x 32 frame
// would cost every GIF row 1.3 GB of canvas; it is refused, naming the claim, before any is allocated.
TEST(GifRefused, ASmallFileClaimingAHugeScreenTouchesNoPictureSizedMemory) {
    // A one-colour 32 x 32 picture as the encoder writes it, its screen then widened.
    Bytes gif = imaging::encodeGif(imaging::makeImage(32, 32, 3));
    // Bytes 6 to 9 hold the screen width and height, low byte first.
    const uint8_t screen[4] = {18425 & 0xFF, 18425 >> 8, 17993 & 0xFF, 17993 >> 8};
    std::memcpy(gif.data() + 6, screen, 4);
    ASSERT_LT(gif.size(), 1024u);
    const uint64_t before = imaging::test::peakResidentBytes();
    const std::string text =
        imaging::test::expectImageError(ErrorCode::TooLarge, [&] { imaging::decodeGif(gif); });
    // The peak resident size may grow by less than 64 MiB (64 << 20) across the decode.
    EXPECT_LT(imaging::test::peakResidentBytes() - before, 64u << 20);
    EXPECT_NE(text.find("18425 x 17993"), std::string::npos) << text;
}

// Noise LZW-codes to more bytes than pixels, so the output outgrows what the encoder reserves for it
// and has to grow inside giflib's write callback; an allocation that fails there comes back as an
// ImageError through giflib's own error return, never as an exception through giflib. (Large
// allocations of the encoder's own, outside giflib, fail as std::bad_alloc.)
TEST(GifEncode, AFailedAllocationInTheWriteCallbackArrivesAsAnImageError) {
    Image noise = imaging::makeImage(511, 512, 3);  // coded on the calling thread
    uint32_t state = 12345;
    // A linear congruential sequence, keeping only its top byte, fills the picture with
    // reproducible noise.
    for (uint8_t& sample : noise.frames[0].data)
        sample = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    // 511 * 512 + 65536 = 327168 bytes. Only allocations larger than that are counted and failed,
    // so smaller ones run normally.
    const size_t reserved = size_t(noise.width) * noise.height + 65536;
    const imaging::test::FaultOutcomes outcomes =
        imaging::test::failEachAllocation([&] { imaging::encodeGif(noise); }, reserved + 1);
    ASSERT_GT(outcomes.allocations, 0u);
    EXPECT_GT(outcomes.imageErrors, 0u) << "no failure in the write callback came back as an ImageError";
    // completed must stay 0: every failed allocation has to end its run as an ImageError or a
    // std::bad_alloc.
    EXPECT_EQ(outcomes.completed, 0u) << "a lost allocation went unnoticed";
}

// Every file of the corpus ends in a picture, nothing or an ImageError, also the decompression bombs;
// a few animations give the frames another reader composites from them.
TEST(GifCorpus, EveryFileEndsInAPictureNothingOrAnError) {
    for (const std::filesystem::path& path : imaging::test::corpusFiles("gif")) {
        // Only .gif files are decoded. An ImageError is an allowed outcome, while any other
        // exception fails the test.
        if (path.extension() != ".gif") continue;
        SCOPED_TRACE(path.string());
        try {
            const std::optional<Image> image = imaging::decodeGif(imaging::test::readFile(path));
            if (!image) continue;
            ASSERT_FALSE(image->frames.empty());
            // Each frame of a decoded corpus file must hold exactly one frame's worth of bytes.
            for (const imaging::Frame& frame : image->frames)
                EXPECT_EQ(frame.data.size(), image->frameBytes());
        } catch (const ImageError&) {
        }
    }
    const struct {
        const char* file;
        uint32_t width, height;
        size_t frames;
    } known[] = {{"chi.gif", 320, 240, 31},
                 {"iss634.gif", 245, 245, 42},
                 {"dispose_prev.gif", 100, 100, 5},
                 {"hopper.gif", 128, 128, 1}};
    // The files listed here must decode, with the listed size and frame count.
    for (const auto& k : known) {
        const std::optional<Image> image = imaging::decodeGif(
            imaging::test::readFile(imaging::test::corpusPath(std::string("gif/") + k.file)));
        ASSERT_TRUE(image) << k.file;
        EXPECT_EQ(image->width, k.width) << k.file;
        EXPECT_EQ(image->height, k.height) << k.file;
        EXPECT_EQ(image->frames.size(), k.frames) << k.file;
    }
}

}  // namespace
