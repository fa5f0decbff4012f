/*
 * Tests the PDF page workers convertPageToGif and convertPageToTiff on encoded pages built with
 * the fixtures. The GIF test checks that transparent and half-transparent pixels are placed on
 * white. The parameterised TIFF test checks the written tags, and checks that the decoded samples
 * equal the decoded input. The last test checks that bytes which are not a picture give nothing
 * and that a cut-down PNG throws.
 */
#include "pdf_converters/page_workers.h"

#include <string>

#include <gtest/gtest.h>

#include "imaging/error.h"
#include "output_readers.h"
#include "worker_fixtures.h"

using imaging::Bytes;
using imaging::Format;
using imaging::Image;

namespace {

// A rendered page as the rasteriser gives it: transparent background, opaque ink in the middle, and
// a half-transparent band.
Image renderedPage() {
    // Starts as fully transparent black, then paints an opaque red square over x 20–39 and y 10–29
    // and a half-transparent black band along row 35. The RGBA bytes are written directly at
    // (y*60+x)*4.
    Image page = solidFrames(60, 40, 4, {{0, 0, 0, 0}});
    for (uint32_t y = 10; y < 30; ++y)
        for (uint32_t x = 20; x < 40; ++x) {
            uint8_t* p = page.frames[0].data.data() + (size_t(y) * 60 + x) * 4;
            p[0] = 200, p[1] = 20, p[2] = 20, p[3] = 255;
        }
    for (uint32_t x = 0; x < 60; ++x) {
        uint8_t* p = page.frames[0].data.data() + (size_t(35) * 60 + x) * 4;
        p[0] = 0, p[1] = 0, p[2] = 0, p[3] = 128;
    }
    return page;
}

TEST(ConvertPageToGif, PutsTransparentPartsOnWhite) {
    const std::optional<Bytes> gif = convertPageToGif(imaging::encodePng(renderedPage()));
    ASSERT_TRUE(gif);
    ASSERT_EQ(imaging::detectFormat(*gif), Format::Gif);
    const GifTables tables = readGifTables(*gif);
    ASSERT_EQ(tables.localColours.size(), 1u) << "one frame";
    const std::optional<Image> back = imaging::decodeGif(*gif);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, 60u);
    ASSERT_EQ(back->height, 40u);
    for (uint32_t y : {0u, 5u, 39u})
        for (uint32_t x : {0u, 10u, 59u})
            EXPECT_TRUE(near(pixelAt(*back, x, y), {255, 255, 255, 255}, 8)) << x << "," << y;
    EXPECT_TRUE(near(pixelAt(*back, 30, 20), {200, 20, 20, 255}, 12));
    // Half-transparent black over white is mid grey, and nothing is left transparent.
    EXPECT_TRUE(near(pixelAt(*back, 30, 35), {127, 127, 127, 255}, 24));
}

// The page's channels and sample size reach the TIFF: uncompressed, interleaved, one strip.
struct TiffPage {
    const char* name;
    Format format;
    uint8_t channels;
    uint8_t bitDepth;
};
void PrintTo(const TiffPage& c, std::ostream* out) {
    *out << c.name;
}

class ConvertPageToTiff : public testing::TestWithParam<TiffPage> {};

TEST_P(ConvertPageToTiff, KeepsTheDecodedChannelsAndDepth) {
    const TiffPage& c = GetParam();
    // JPEG input is always 3-channel 8-bit, matching its row. The PNG rows carry their channels
    // and depth into the picture.
    const Bytes page = c.format == Format::Jpeg
                           ? imaging::encodeJpeg(gradientPicture(30, 20, 3))
                           : imaging::encodePng(gradientPicture(30, 20, c.channels, c.bitDepth));
    const std::optional<Bytes> tiff = convertPageToTiff(page);
    ASSERT_TRUE(tiff);
    auto tags = readTiffTags(*tiff);
    // In TIFF, tags 256 and 257 hold the image width and length, and tag 273 holds the strip
    // offsets.
    EXPECT_EQ(tags[256], std::vector<uint64_t>{30});
    EXPECT_EQ(tags[257], std::vector<uint64_t>{20});
    EXPECT_EQ(tags[259], std::vector<uint64_t>{1}) << "Compression";
    EXPECT_EQ(tags[284], std::vector<uint64_t>{1}) << "PlanarConfiguration";
    EXPECT_EQ(tags[273].size(), 1u) << "one strip";
    EXPECT_EQ(tags[277], std::vector<uint64_t>{c.channels}) << "SamplesPerPixel";
    // BitsPerSample holds one value per channel, all equal; for example, {16, 16, 16, 16} for
    // RgbaWide.
    EXPECT_EQ(tags[258], std::vector<uint64_t>(c.channels, c.bitDepth)) << "BitsPerSample";
    const std::optional<Image> back = imaging::decodeTiff(*tiff);
    ASSERT_TRUE(back);
    const std::optional<Image> decodedPage = imaging::decodeImage(page);
    ASSERT_TRUE(decodedPage);
    // The raw frame bytes must match exactly, so the TIFF must keep the page's layout and depth.
    // The JPEG row is compared with the same decoder's output, so lossy coding does not matter.
    EXPECT_EQ(back->frames[0].data, decodedPage->frames[0].data);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ConvertPageToTiff,
    testing::Values(TiffPage{"Rgba", Format::Png, 4, 8}, TiffPage{"Rgb", Format::Png, 3, 8},
                    TiffPage{"Grey16", Format::Png, 1, 16}, TiffPage{"RgbaWide", Format::Png, 4, 16},
                    TiffPage{"Jpeg", Format::Jpeg, 3, 8}),
    [](const testing::TestParamInfo<TiffPage>& info) { return std::string(info.param.name); });

// Bytes that are no picture give nothing; a damaged page raises.
TEST(PageWorkers, GiveNothingForBytesThatAreNoPictureAndRaiseForDamagedOnes) {
    const std::string text = "%PDF-1.7 not a rendered page";
    const Bytes notAPicture(text.begin(), text.end());
    Bytes damaged = imaging::encodePng(gradientPicture(16, 16, 3));
    // Cutting to 40 bytes keeps the 8-byte signature, so the bytes still look like a PNG. Byte 30
    // falls in the IHDR checksum, because the signature, length, type and 13 data bytes end at
    // byte 28.
    damaged.resize(40);
    damaged[30] ^= 0xFF;
    // Both workers take Bytes and return optional Bytes, so their addresses fit one initializer
    // list.
    for (auto worker : {&convertPageToGif, &convertPageToTiff}) {
        EXPECT_FALSE(worker(notAPicture));
        EXPECT_THROW(worker(damaged), imaging::ImageError);
    }
}

}  // namespace
