/*
 * Checks encodeWebP against libwebp itself. Every supported layout must come out as a RIFF file
 * with one VP8L chunk, and libwebp must report that file as lossless with the expected alpha flag.
 * It must also decode to the same 8-bit RGBA that toRgba8 gives for the source. chunkNames walks
 * the container, and libwebpRgba decodes it through the library. Further tests cover animations,
 * encoder options, a moved-in source, refused inputs and failing allocations.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <webp/decode.h>

#include "fixtures.h"
#include "fixtures_failing_allocation.h"
#include "imaging/codecs.h"
#include "imaging/error.h"

namespace imaging {
namespace {

using test::patternImage;
using test::toRgba8;

uint32_t le32(const uint8_t* p) {
    // Reads a little-endian 32-bit value, the byte order of RIFF size fields.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The chunk names of a RIFF/WEBP file, after checking its header.
std::vector<std::string> chunkNames(const Bytes& webp) {
    std::vector<std::string> names;
    if (webp.size() < 12 || std::memcmp(webp.data(), "RIFF", 4) != 0 ||
        std::memcmp(webp.data() + 8, "WEBP", 4) != 0) {
        ADD_FAILURE() << "no RIFF/WEBP header";
        return names;
    }
    // The RIFF size counts everything after its own 8-byte header.
    EXPECT_EQ(le32(webp.data() + 4) + 8, webp.size()) << "RIFF size";
    for (size_t at = 12; at + 8 <= webp.size();) {
        const uint32_t size = le32(webp.data() + at + 4);
        names.emplace_back(reinterpret_cast<const char*>(webp.data() + at), 4);
        // Skips the 8-byte chunk header, the payload, and one pad byte when the payload size is
        // odd, since RIFF keeps chunks at even offsets.
        at += 8 + size + (size & 1);
    }
    return names;
}

// Decoded by libwebp itself, as 8-bit RGBA.
std::vector<uint8_t> libwebpRgba(const Bytes& webp, int& width, int& height) {
    uint8_t* rgba = WebPDecodeRGBA(webp.data(), webp.size(), &width, &height);
    if (!rgba) {
        ADD_FAILURE() << "libwebp cannot decode the file";
        return {};
    }
    // Copies the pixels into a vector so the libwebp buffer can be released with WebPFree.
    std::vector<uint8_t> out(rgba, rgba + size_t(width) * height * 4);
    WebPFree(rgba);
    return out;
}

struct Source {
    const char* name;
    Image image;
    bool alpha;  // what the file says
};
// Gives gtest a readable name for each parameter in failure output.
void PrintTo(const Source& c, std::ostream* out) {
    *out << c.name;
}

Image withTransparentCorner(Image image) {
    // A fully transparent pixel whose colour is not black: lossless keeps that colour too.
    test::setSample(image, 0, 0, 0, image.channels - 1, 0);
    return image;
}

class EveryLayout : public testing::TestWithParam<Source> {};

TEST_P(EveryLayout, IsOneLosslessChunkThatLibwebpDecodesToTheSamePixels) {
    const Source& c = GetParam();
    const Bytes webp = encodeWebP(c.image);
    EXPECT_EQ(chunkNames(webp), std::vector<std::string>{"VP8L"});
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(webp.data(), webp.size(), &features), VP8_STATUS_OK);
    // In libwebp's bitstream features, format 2 means lossless.
    EXPECT_EQ(features.format, 2) << "lossless";
    EXPECT_EQ(bool(features.has_alpha), c.alpha);
    int width = 0, height = 0;
    const std::vector<uint8_t> decoded = libwebpRgba(webp, width, height);
    EXPECT_EQ(width, int(c.image.width));
    EXPECT_EQ(height, int(c.image.height));
    // 16-bit and palette sources are compared after toRgba8 reduces them to 8-bit RGBA, so the
    // encoder's output must decode to that same reduction.
    EXPECT_EQ(decoded, toRgba8(c.image));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EveryLayout,
    testing::Values(Source{"Rgb", patternImage(37, 23, 3), false},
                    Source{"Rgba", withTransparentCorner(patternImage(37, 23, 4)), true},
                    Source{"Grey", patternImage(37, 23, 1), false},
                    Source{"GreyAlpha", withTransparentCorner(patternImage(37, 23, 2)), true},
                    Source{"Rgb16", patternImage(37, 23, 3, 16), false},
                    Source{"Rgba16", patternImage(37, 23, 4, 16), true},
                    Source{"Palette", test::palettePatternImage(37, 23, 200, false), false},
                    Source{"PaletteWithAlpha", test::palettePatternImage(37, 23, 200, true), true},
                    Source{"OnePixel", patternImage(1, 1, 3), false}),
    [](const testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

TEST(WebPEncode, WritesTheFirstFrameOfAnAnimation) {
    const Image animation = patternImage(20, 10, 4, 8, 3);
    // A three-frame animation is written as a still of frame 0 only, with no animation chunks.
    const Bytes webp = encodeWebP(animation);
    EXPECT_EQ(chunkNames(webp), std::vector<std::string>{"VP8L"});
    int width = 0, height = 0;
    EXPECT_EQ(libwebpRgba(webp, width, height), toRgba8(animation, 0));
}

TEST(WebPEncode, EveryMethodAndEffortKeepsThePixels) {
    const Image picture = patternImage(64, 48, 4);
    // WebPOptions holds the method and then the effort. The lowest and highest pairs are tried
    // along with a middle one.
    for (WebPOptions options : {WebPOptions{0, 0}, WebPOptions{4, 75}, WebPOptions{6, 100}}) {
        int width = 0, height = 0;
        EXPECT_EQ(libwebpRgba(encodeWebP(picture, options), width, height), toRgba8(picture))
            << "method " << options.method << " effort " << options.effort;
    }
}

// A picture handed over is written the same and left without its samples once the encoder is done.
TEST(WebPEncode, APictureHandedOverGivesTheSameFileAndIsLetGo) {
    for (const Image& source : {patternImage(37, 23, 3), test::palettePatternImage(37, 23, 200, true)}) {
        // The copy is moved into encodeWebP. It must produce the same bytes as encoding from the
        // const source, and leave the moved-from picture with no frames and no palette.
        Image handedOver = source;
        const Bytes webp = encodeWebP(std::move(handedOver));
        EXPECT_EQ(webp, encodeWebP(source));
        EXPECT_TRUE(handedOver.frames.empty());
        EXPECT_FALSE(handedOver.hasPalette());
    }
}

TEST(WebPEncode, RefusesWhatWebPCannotHold) {
    const std::string side =
        test::expectImageError(ErrorCode::Invalid, [] { encodeWebP(makeImage(16384, 1, 3)); });
    EXPECT_NE(side.find("16384 x 1"), std::string::npos) << side;
    // Method 7 and effort 101 lie outside the accepted ranges.
    test::expectImageError(ErrorCode::Invalid, [] { encodeWebP(makeImage(4, 4, 3), {7, 0}); });
    test::expectImageError(ErrorCode::Invalid, [] { encodeWebP(makeImage(4, 4, 3), {0, 101}); });
}

// The encoder hands its output to a callback of ours: an allocation that fails there comes back as an
// ImageError, and libwebp is left to clean up through its own error path.
TEST(WebPEncode, AFailedAllocationInTheWriterArrivesAsAnImageError) {
    const Image picture = patternImage(64, 64, 3);
    // Runs the encode with its allocations failed one after another. Completed must stay 0, so no
    // run with a failed allocation may finish as though nothing went wrong.
    const test::FaultOutcomes outcomes = test::failEachAllocation([&] { encodeWebP(picture); });
    ASSERT_GT(outcomes.allocations, 0u);
    EXPECT_GT(outcomes.imageErrors, 0u);
    EXPECT_EQ(outcomes.completed, 0u) << "a lost allocation went unnoticed";
    // With a FailingAllocation guard of 0 in scope, the error must carry ErrorCode::Resources and
    // no other code.
    test::expectImageError(ErrorCode::Resources, [&] {
        test::FailingAllocation failure(0);
        encodeWebP(picture);
    });
}

}  // namespace
}  // namespace imaging
