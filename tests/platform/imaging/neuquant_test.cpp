#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/floyd_steinberg.h"
#include "imaging/neuquant.h"

namespace {

using imaging::neuquant::ColorIndex;
using imaging::neuquant::Rgb;

int distance(const Rgb& a, int r, int g, int b) {
    return std::abs(a.r - r) + std::abs(a.g - g) + std::abs(a.b - b);
}

// A smooth three-way gradient: many colours, none repeated often.
std::vector<uint8_t> gradient(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            rgb.push_back(uint8_t(x * 255 / (width - 1)));
            rgb.push_back(uint8_t(y * 255 / (height - 1)));
            rgb.push_back(uint8_t((x + y) * 255 / (width + height - 2)));
        }
    return rgb;
}

TEST(NeuQuant, LearnsAPaletteThatFitsAGradientClosely) {
    const uint32_t w = 320, h = 200;
    const std::vector<uint8_t> rgb = gradient(w, h);
    const std::vector<Rgb> palette =
        imaging::neuquant::learnPalette(rgb.data(), size_t(w) * h, 3, -1, 256, 10);
    ASSERT_EQ(palette.size(), 256u);
    const ColorIndex index(palette);
    double total = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const Rgb& q = palette[index.nearest(rgb[i], rgb[i + 1], rgb[i + 2])];
        total += distance(q, rgb[i], rgb[i + 1], rgb[i + 2]) / 3.0;
    }
    // 256 colours over a 3-D gradient leave a few levels per channel; a palette that missed part
    // of the picture would be far worse.
    EXPECT_LT(total / double(size_t(w) * h), 6.0);
}

TEST(NeuQuant, FindsEveryColourOfAFewColourPicture) {
    const Rgb colours[] = {{200, 30, 30}, {20, 180, 60}, {40, 40, 220}, {250, 250, 250}};
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 40000; ++i) {
        const Rgb& c = colours[(i / 7) % 4];
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    for (int colors : {256, 16}) {
        const std::vector<Rgb> palette =
            imaging::neuquant::learnPalette(rgb.data(), 40000, 3, -1, colors, 10);
        ASSERT_EQ(palette.size(), size_t(colors));
        const ColorIndex index(palette);
        for (const Rgb& c : colours)
            EXPECT_LE(distance(palette[index.nearest(c.r, c.g, c.b)], c.r, c.g, c.b), 6) << colors;
    }
}

TEST(NeuQuant, LeavesTransparentPixelsOutOfTheLearning) {
    // Half the pixels are transparent red; the opaque half is blue. A palette learnt from the opaque
    // pixels only spends nothing near red.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 20000; ++i)
        rgba.insert(rgba.end(),
                    {uint8_t(i % 2 ? 255 : 0), 0, uint8_t(i % 2 ? 0 : 255), uint8_t(i % 2 ? 0 : 255)});
    const std::vector<Rgb> palette = imaging::neuquant::learnPalette(rgba.data(), 20000, 4, 3, 255, 10);
    const ColorIndex index(palette);
    EXPECT_LE(distance(palette[index.nearest(0, 0, 255)], 0, 0, 255), 6);
    EXPECT_GT(distance(palette[index.nearest(255, 0, 0)], 255, 0, 0), 100);
}

TEST(NeuQuant, HandlesPicturesSmallerThanItsSamplingStep) {
    for (size_t count : {size_t(1), size_t(2), size_t(499), size_t(502)}) {
        std::vector<uint8_t> rgb(count * 3, 77);
        const std::vector<Rgb> palette = imaging::neuquant::learnPalette(rgb.data(), count, 3, -1, 256, 10);
        const ColorIndex index(palette);
        EXPECT_LE(distance(palette[index.nearest(77, 77, 77)], 77, 77, 77), 6) << count;
    }
}

// The green-sorted search and the cell grid built on it find an entry as close as the closest
// one, for any colour.
TEST(ColorIndex, FindsTheNearestEntry) {
    std::mt19937 random(7);
    auto byte = [&] { return int(random() % 256); };
    for (int size : {2, 3, 17, 256}) {
        std::vector<Rgb> palette;
        for (int i = 0; i < size; ++i)
            palette.push_back(Rgb{uint8_t(byte()), uint8_t(byte()), uint8_t(byte())});
        if (size == 3) palette = {{10, 10, 10}, {10, 10, 10}, {10, 200, 10}};  // repeated greens
        const ColorIndex index(palette);
        imaging::neuquant::CellLookup cells(index);
        for (int k = 0; k < 4000; ++k) {
            // Half the colours near earlier ones, so that cells are asked again.
            const int r = k % 2 ? byte() : std::min(255, byte() / 16 + 100), g = byte(), b = byte();
            int best = 1 << 30;
            for (const Rgb& p : palette) best = std::min(best, distance(p, r, g, b));
            EXPECT_EQ(distance(palette[index.nearest(r, g, b)], r, g, b), best) << size;
            EXPECT_EQ(distance(palette[cells.nearest(r, g, b)], r, g, b), best) << size;
        }
    }
}

struct DitherCase {
    const char* name;
    uint32_t width, height;
    std::vector<uint8_t> grey;  // one grey level per pixel, 0 alpha where `transparent` is set
    std::vector<bool> transparent;
    std::vector<uint8_t> indices;
};

class FloydSteinberg : public testing::TestWithParam<DitherCase> {};

// Black and white only, so where each error goes decides every pixel.
TEST_P(FloydSteinberg, SpreadsTheErrorLeftToRightOnEveryRow) {
    const DitherCase& c = GetParam();
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < c.grey.size(); ++i)
        rgba.insert(rgba.end(), {c.grey[i], c.grey[i], c.grey[i],
                                 uint8_t(!c.transparent.empty() && c.transparent[i] ? 0 : 255)});
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
    const ColorIndex index(palette);
    imaging::dither::Source source{rgba.data(), c.width, c.height, 4, c.transparent.empty() ? -1 : 3};
    // Two threads as well: rows smaller than the wavefront's step still wait on the row above.
    for (unsigned threads : {1u, 2u}) {
        std::vector<uint8_t> got;
        imaging::dither::floydSteinberg(
            source, palette, index, 2, [&](const uint8_t* row) { got.insert(got.end(), row, row + c.width); },
            threads);
        EXPECT_EQ(got, c.indices) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloydSteinberg,
    testing::Values(
        // 128 goes white (-127), 7/16 of it takes the middle to 72 (black, +72), which takes the last
        // 0 to 32: black. A serpentine scan would take the second row right to left: 0, then 128
        // white, then 72 black, giving 0 1 0.
        DitherCase{"second_row_not_reversed", 3, 2, {255, 255, 255, 128, 128, 0}, {}, {1, 1, 1, 1, 0, 0}},
        // The 64 above the middle goes black (+64) and its right neighbour (0 + 28) too (+28): the row
        // below gets 3/16 + 0, 5/16 + 3/16 and 1/16 + 5/16 of them: +12, +25 and +13.
        DitherCase{"errors_below_weighted_3_5_1", 3, 2, {0, 64, 0, 116, 103, 115}, {}, {0, 0, 0, 1, 0, 1}},
        // One column: only the 5/16 straight down reaches the next pixel (100 -> 131 -> 61).
        DitherCase{"column_takes_five_sixteenths_down", 1, 3, {100, 100, 100}, {}, {0, 1, 0}},
        // The transparent pixel takes the transparent index and passes on no error: 140 stays white
        // (an opaque 128 would have gone white and taken it to 84, black).
        DitherCase{"transparent_pixels_pass_no_error", 2, 1, {128, 140}, {true, false}, {2, 1}}),
    [](const testing::TestParamInfo<DitherCase>& info) { return std::string(info.param.name); });

// Rows spread over threads must give exactly the indices of a single pass, also where transparent
// pixels break the chain of errors and rows are wider than one step of the wavefront.
TEST(FloydSteinberg, GivesTheSameIndicesOnAnyNumberOfThreads) {
    const uint32_t w = 1531, h = 413;
    std::mt19937 random(3);
    std::vector<uint8_t> rgba;
    const std::vector<uint8_t> rgb = gradient(w, h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const int noise = int(random() % 41) - 20;
        for (int c = 0; c < 3; ++c) rgba.push_back(uint8_t(std::clamp(rgb[i * 3 + c] + noise, 0, 255)));
        rgba.push_back(random() % 97 == 0 ? 0 : 255);
    }
    const std::vector<Rgb> palette =
        imaging::neuquant::learnPalette(rgba.data(), size_t(w) * h, 4, 3, 255, 10);
    const ColorIndex index(palette);
    const imaging::dither::Source source{rgba.data(), w, h, 4, 3};
    auto dither = [&](unsigned threads) {
        std::vector<uint8_t> got;
        imaging::dither::floydSteinberg(
            source, palette, index, 255, [&](const uint8_t* row) { got.insert(got.end(), row, row + w); },
            threads);
        return got;
    };
    const std::vector<uint8_t> single = dither(1);
    ASSERT_EQ(single.size(), size_t(w) * h);
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_TRUE(dither(threads) == single) << threads;
}

// A failure while handing on a row stops every thread and reaches the caller.
TEST(FloydSteinberg, RethrowsWhatTheRowConsumerThrows) {
    const uint32_t w = 300, h = 200;
    const std::vector<uint8_t> rgb = gradient(w, h);
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
    const ColorIndex index(palette);
    const imaging::dither::Source source{rgb.data(), w, h, 3, -1};
    for (unsigned threads : {1u, 4u}) {
        int rows = 0;
        EXPECT_THROW(imaging::dither::floydSteinberg(
                         source, palette, index, 0,
                         [&](const uint8_t*) {
                             if (++rows == 37) throw std::runtime_error("full");
                         },
                         threads),
                     std::runtime_error)
            << threads;
        EXPECT_EQ(rows, 37) << threads;
    }
}

}  // namespace
