/*
 * Checks the pixel transforms: resize under Average and Nearest, channel-layout conversion, fill
 * and compositeOver. Pictures are built from flat, row-major, interleaved sample lists with
 * fromSamples and read back in the same order with samplesOf, so each expectation is a literal
 * list that can be checked by hand. The resize cases also check that frame timing, loop count and
 * bit depth pass through unchanged. They also check that the stored orientation is applied before
 * the size is compared and that palette pictures keep their palette.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "imaging/error.h"
#include "imaging/transform.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Fills frame 0 from a row-major list of interleaved samples. Sample i belongs to pixel i /
// channels, whose x is that pixel number modulo width and whose y is the pixel number divided by
// width, and to channel i % channels. For width 3 and one channel, sample 4 lands at (1, 1).
Image fromSamples(uint32_t width, uint32_t height, uint8_t channels, const std::vector<uint16_t>& samples,
                  uint8_t bitDepth = 8) {
    Image image = makeImage(width, height, channels, bitDepth);
    for (size_t i = 0; i < samples.size(); ++i)
        setSample(image, 0, uint32_t(i / channels % width), uint32_t(i / channels / width),
                  uint32_t(i % channels), samples[i]);
    return image;
}

// Flattens one frame back into the fromSamples order. A palette picture yields one index per
// pixel, because its channels field describes the palette entries rather than the stored samples.
std::vector<uint16_t> samplesOf(const Image& image, uint32_t frame = 0) {
    std::vector<uint16_t> out;
    const uint32_t channels = image.hasPalette() ? 1 : image.channels;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (uint32_t c = 0; c < channels; ++c) out.push_back(sampleAt(image, frame, x, y, c));
    return out;
}

}  // namespace

TEST(Resize, AverageIsTheExactAreaMean) {
    // Each expected value is the per-channel, area-weighted mean of the source pixels a target
    // pixel covers, rounded half up. For 3x1 to 2x1 each target covers 1.5 source pixels: (0 + 90
    // * 0.5) / 1.5 = 30 and (90 * 0.5 + 180) / 1.5 = 150. For 2x1 to 3x1 the middle target takes a
    // third of each source pixel: (0 + 255) / 2 = 127.5 becomes 128, as 65535 / 2 does at 16 bits.
    // RGBA channels are averaged without alpha weighting, so a red 255 under alpha 0 still gives
    // 128.
    struct Case {
        const char* name;
        Image source;
        uint32_t width, height;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"2x2 to 1x1", fromSamples(2, 2, 1, {10, 20, 30, 41}), 1, 1, {25}},  // 101 / 4 = 25.25
        {"3x1 to 2x1: a pixel split in halves", fromSamples(3, 1, 1, {0, 90, 180}), 2, 1, {30, 150}},
        {"1x1 to 3x2: upscaling repeats",
         fromSamples(1, 1, 3, {7, 8, 9}),
         3,
         2,
         {7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9}},
        {"2x1 to 3x1: shared middle", fromSamples(2, 1, 1, {0, 255}), 3, 1, {0, 128, 255}},
        {"16-bit", fromSamples(2, 1, 1, {0, 65535}, 16), 1, 1, {32768}},
        {"RGBA channels kept apart",
         fromSamples(2, 1, 4, {255, 0, 10, 0, 0, 255, 20, 255}),
         1,
         1,
         {128, 128, 15, 128}},
    };
    for (const Case& c : cases) {
        // Names the failing case, since all cases share one set of assertions.
        SCOPED_TRACE(c.name);
        const Image out = resize(c.source, c.width, c.height, Interpolation::Average);
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        // Resize must keep the source depth; otherwise the 16-bit case could not hold 32768.
        EXPECT_EQ(out.bitDepth, c.source.bitDepth);
        EXPECT_EQ(samplesOf(out), c.expected);
    }
}

// A 100 x 50 two-frame picture stretched to 256 x 256 must keep both frames, frame 1's duration
// and the loop count.
TEST(Resize, StretchToSquareAndEveryFrame) {
    Image source = patternImage(100, 50, 3, 8, 2);
    // fill takes four values; the three-channel picture keeps only 200, 100 and 50.
    fill(source, {200, 100, 50, 255});
    // Frame 1 gets a single zero red sample at (0, 0), so that its spread can be seen.
    setSample(source, 1, 0, 0, 0, 0);
    source.frames[1].durationMs = 70;
    source.loopCount = 3;
    const Image out = resize(source, 256, 256, Interpolation::Average);
    EXPECT_EQ(out.width, 256u);
    EXPECT_EQ(out.height, 256u);
    ASSERT_EQ(out.frames.size(), 2u);
    EXPECT_EQ(out.frames[1].durationMs, 70u);
    EXPECT_EQ(out.loopCount, 3u);
    // A flat picture stays flat; the odd pixel of frame 1 shows only in its corner.
    std::vector<uint16_t> flat;
    for (int i = 0; i < 256 * 256; ++i) flat.insert(flat.end(), {200, 100, 50});
    EXPECT_EQ(samplesOf(out, 0), flat);
    // Upscaling 100 to 256 makes each target pixel cover less than one source pixel. Target (0, 0)
    // therefore lies wholly inside source (0, 0) and keeps its 0, while the far corner sees only
    // the fill colour.
    EXPECT_EQ(sampleAt(out, 1, 0, 0, 0), 0);
    EXPECT_EQ(sampleAt(out, 1, 255, 255, 0), 200);
}

TEST(Resize, NearestAndPalettePictures) {
    const Image grey = fromSamples(4, 1, 1, {1, 2, 3, 4});
    // Nearest takes the source pixel under each target pixel's centre. For 4 to 2, centres 0.5 and
    // 1.5 scale to source x 1 and 3, giving 2 and 4. For 4 to 8, each source pixel is repeated
    // twice.
    EXPECT_EQ(samplesOf(resize(grey, 2, 1, Interpolation::Nearest)), (std::vector<uint16_t>{2, 4}));
    EXPECT_EQ(samplesOf(resize(grey, 8, 1, Interpolation::Nearest)),
              (std::vector<uint16_t>{1, 1, 2, 2, 3, 3, 4, 4}));

    // A palette picture asked for Average is resized by nearest neighbour and keeps its palette.
    Image palette = palettePatternImage(4, 2, 5, true);
    // The same centre rule on 4 x 2 to 2 x 1 picks source pixels (1, 1) and (3, 1), whose indices
    // are compared directly below.
    const Image out = resize(palette, 2, 1, Interpolation::Average);
    ASSERT_TRUE(out.hasPalette());
    EXPECT_EQ(out.palette, palette.palette);
    EXPECT_EQ(out.channels, palette.channels);
    EXPECT_EQ(samplesOf(out),
              (std::vector<uint16_t>{sampleAt(palette, 0, 1, 1, 0), sampleAt(palette, 0, 3, 1, 0)}));
}

TEST(Resize, SameSizeIsAnUnchangedCopy) {
    Image source = patternImage(256, 256, 4, 8, 2);
    source.frames[1].durationMs = 40;
    source.loopCount = 2;
    // A target size equal to the source must give the same sample bytes in every frame, together
    // with the same timing and loop count.
    const Image out = resize(source, 256, 256, Interpolation::Average);
    EXPECT_EQ(out.frames[0].data, source.frames[0].data);
    EXPECT_EQ(out.frames[1].data, source.frames[1].data);
    EXPECT_EQ(out.frames[1].durationMs, 40u);
    EXPECT_EQ(out.loopCount, 2u);
}

// The stored orientation is applied first: the 3 x 2 picture
//   a b c
//   d e f
// as each EXIF orientation shows it.
TEST(Resize, OrientationAppliedFirst) {
    // The samples are the character codes of a to f, so each result can be read back as a string.
    const Image source = fromSamples(3, 2, 1, {'a', 'b', 'c', 'd', 'e', 'f'});
    const std::pair<uint16_t, std::string> cases[] = {
        {1, "abcdef"}, {2, "cbafed"}, {3, "fedcba"}, {4, "defabc"},
        {5, "adbecf"}, {6, "daebfc"}, {7, "fcebda"}, {8, "cfbead"},
    };
    for (const auto& [orientation, expected] : cases) {
        SCOPED_TRACE(orientation);
        Image oriented = source;
        oriented.orientation = orientation;
        // Orientations 5 to 8 transpose the picture, so it displays as 2 x 3. Asking for exactly
        // the displayed size with Nearest makes resize a pure reorientation.
        const bool swapped = orientation >= 5;
        const uint32_t w = swapped ? 2 : 3, h = swapped ? 3 : 2;
        const Image out = resize(oriented, w, h, Interpolation::Nearest);
        // The result is stored upright, so its orientation is reset to 1.
        EXPECT_EQ(out.orientation, 1);
        std::string shown;
        for (uint16_t s : samplesOf(out)) shown += char(s);
        EXPECT_EQ(shown, expected);
    }
    // Orientation 6 swaps the sides before the target size is compared.
    Image tall = patternImage(50, 100, 3);
    tall.orientation = 6;
    // After the quarter turn the 50 x 100 source displays as 100 x 50, so this call reorients
    // without changing the size.
    const Image square = resize(tall, 100, 50, Interpolation::Average);
    EXPECT_EQ(square.width, 100u);
    EXPECT_EQ(square.height, 50u);
    EXPECT_EQ(sampleAt(square, 0, 99, 0, 0), sampleAt(tall, 0, 0, 0, 0));  // top-left goes to top-right
}

TEST(Resize, RefusesImpossibleSizes) {
    const Image source = patternImage(4, 4, 3);
    // A zero width and a width of 100000 are both refused with ImageError.
    EXPECT_THROW(resize(source, 0, 10, Interpolation::Average), ImageError);
    EXPECT_THROW(resize(source, 100000, 10, Interpolation::Average), ImageError);
}

// Converts between grey, grey+alpha, RGB and RGBA at the source depth, always producing direct
// samples. Grey is copied into each colour channel, and a new alpha is opaque at the depth's
// maximum, 255 or 65535. Going to a layout without alpha drops it. Colour to grey uses luma: red
// 255 gives 76, blue 255 gives 29 and green 255 gives 150, matching 0.299, 0.114 and 0.587 times
// 255, rounded.
TEST(ConvertChannels, EveryPairOfLayouts) {
    struct Case {
        const char* name;
        Image source;
        uint8_t channels;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"grey to RGB", fromSamples(2, 1, 1, {10, 200}), 3, {10, 10, 10, 200, 200, 200}},
        {"grey to grey+alpha: opaque", fromSamples(1, 1, 1, {10}), 2, {10, 255}},
        {"grey+alpha to RGBA", fromSamples(1, 1, 2, {10, 99}), 4, {10, 10, 10, 99}},
        {"grey+alpha to grey drops alpha", fromSamples(1, 1, 2, {10, 99}), 1, {10}},
        {"RGB to RGBA: opaque", fromSamples(1, 1, 3, {1, 2, 3}), 4, {1, 2, 3, 255}},
        {"RGB to grey by luma", fromSamples(2, 1, 3, {255, 0, 0, 0, 0, 255}), 1, {76, 29}},
        {"RGBA to RGB drops alpha", fromSamples(1, 1, 4, {1, 2, 3, 4}), 3, {1, 2, 3}},
        {"RGBA to grey+alpha", fromSamples(1, 1, 4, {0, 255, 0, 7}), 2, {150, 7}},
        {"16-bit RGB to RGBA: opaque is 65535",
         fromSamples(1, 1, 3, {1, 2, 65534}, 16),
         4,
         {1, 2, 65534, 65535}},
        {"16-bit grey to RGB", fromSamples(1, 1, 1, {4660}, 16), 3, {4660, 4660, 4660}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = convertChannels(c.source, c.channels);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.bitDepth, c.source.bitDepth);
        EXPECT_FALSE(out.hasPalette());
        EXPECT_EQ(samplesOf(out), c.expected);
    }
}

TEST(ConvertChannels, PaletteExpandedFirstAndSameLayoutCopied) {
    Image palette = makeImage(2, 1, 1);
    // Channels set to 4 describes the palette entries, while the stored samples stay single
    // indices.
    palette.channels = 4;
    palette.palette = std::vector<PaletteEntry>{{10, 20, 30, 40}, {50, 60, 70, 255}};
    // Pixel 0 gets index 1 and pixel 1 is left at 0. Expanding therefore writes entry 1 and then
    // entry 0, and the three-channel result drops each entry's alpha.
    setSample(palette, 0, 0, 0, 0, 1);
    EXPECT_EQ(samplesOf(convertChannels(palette, 4)),
              (std::vector<uint16_t>{50, 60, 70, 255, 10, 20, 30, 40}));
    EXPECT_EQ(samplesOf(convertChannels(palette, 3)), (std::vector<uint16_t>{50, 60, 70, 10, 20, 30}));

    const Image rgb = patternImage(5, 3, 3, 8, 2);
    // Converting to the layout the picture already has copies every frame unchanged.
    const Image same = convertChannels(rgb, 3);
    EXPECT_EQ(same.frames[1].data, rgb.frames[1].data);
    // Five channels is no known layout and is refused.
    EXPECT_THROW(convertChannels(rgb, 5), ImageError);
}

// fill takes one RGBA value and writes it, in the picture's layout, into every pixel of every
// frame. Grey receives the luma of (255, 128, 0): 76.2 + 75.1 rounds to 151. RGB drops the alpha
// 9. The 16-bit case shows the values are stored as given, not scaled to 16 bits.
TEST(Fill, EveryPixelOfEveryFrame) {
    const std::tuple<const char*, Image, std::vector<uint16_t>> cases[] = {
        {"RGB", patternImage(3, 2, 3, 8, 2), {255, 128, 0}},
        {"RGBA", patternImage(3, 2, 4), {255, 128, 0, 9}},
        {"grey", patternImage(3, 2, 1), {151}},
        {"grey+alpha 16", patternImage(3, 2, 2, 16), {151, 9}},
    };
    // Binding by value copies each case, so fill can change the image even though the array is
    // const.
    for (auto [name, image, pixel] : cases) {
        SCOPED_TRACE(name);
        fill(image, {255, 128, 0, 9});
        for (uint32_t f = 0; f < image.frames.size(); ++f) {
            std::vector<uint16_t> expected;
            for (uint32_t i = 0; i < image.width * image.height; ++i)
                expected.insert(expected.end(), pixel.begin(), pixel.end());
            EXPECT_EQ(samplesOf(image, f), expected);
        }
    }
}

TEST(CompositeOver, BlendsClipsAndKeepsTheDestinationLayout) {
    // White RGB page under a source with opaque, half and fully transparent pixels.
    const Image src = fromSamples(3, 1, 4, {255, 0, 0, 255, 0, 0, 255, 128, 0, 255, 0, 0});
    Image white = makeImage(3, 1, 3);
    fill(white, {255, 255, 255, 255});
    // Source alpha decides the blend into the opaque RGB destination. The opaque red replaces
    // white. Alpha 128 gives 0 * 128/255 + 255 * 127/255 = 127 in red and green, with blue at 255.
    // Alpha 0 leaves white untouched. The destination keeps its three channels.
    compositeOver(white, src, 0, 0);
    EXPECT_EQ(samplesOf(white), (std::vector<uint16_t>{255, 0, 0, 127, 127, 255, 255, 255, 255}));

    // Over a transparent RGBA destination the source shows as it is.
    Image empty = makeImage(3, 1, 4);
    // Over zero samples, the half-transparent pixel keeps its colour and its alpha of 128, and the
    // fully transparent one leaves the zeros.
    compositeOver(empty, src, 0, 0);
    EXPECT_EQ(samplesOf(empty), (std::vector<uint16_t>{255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0}));

    // Clipped at every edge, also far outside.
    Image canvas = makeImage(4, 3, 1);
    const Image dot = fromSamples(2, 2, 1, {200, 200, 200, 200});
    // The 2 x 2 dot placed at (-1, -1) reaches only pixel (0, 0). Placed at (3, 2) it reaches only
    // the bottom-right pixel. At offsets near plus and minus 2^30 it reaches nothing at all.
    compositeOver(canvas, dot, -1, -1);
    compositeOver(canvas, dot, 3, 2);
    compositeOver(canvas, dot, 1 << 30, -(1 << 30));
    EXPECT_EQ(samplesOf(canvas), (std::vector<uint16_t>{200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}));

    // A palette source and a 16-bit source are expanded to the destination's depth.
    Image palette = makeImage(1, 1, 1);
    palette.channels = 3;
    palette.palette = std::vector<PaletteEntry>{{1, 2, 3, 255}};
    Image deep = makeImage(1, 1, 3, 16);
    // An 8-bit palette entry widened to 16 bits is multiplied by 257, so 1, 2 and 3 become 257,
    // 514 and 771.
    compositeOver(deep, palette, 0, 0);
    EXPECT_EQ(samplesOf(deep), (std::vector<uint16_t>{257, 514, 771}));
    Image shallow = makeImage(1, 1, 3);
    // Narrowing divides by 257: 65535 becomes 255, 32896 becomes 128 and 0 stays 0.
    compositeOver(shallow, fromSamples(1, 1, 3, {65535, 32896, 0}, 16), 0, 0);
    EXPECT_EQ(samplesOf(shallow), (std::vector<uint16_t>{255, 128, 0}));
}
