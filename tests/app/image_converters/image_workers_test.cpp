#include "image_converters/image_workers.h"

#include <string>

#include <gtest/gtest.h>

#include "imaging/error.h"
#include "output_readers.h"
#include "worker_fixtures.h"

using imaging::Bytes;
using imaging::Format;
using imaging::Image;
using imaging::PaletteEntry;

namespace {

// Which chroma sampling a row's JPEG output must carry; rows that write no JPEG keep None.
enum class Jpeg { None, Yuv420, Yuv444 };

// One conversion in the table: the worker under test, the format its input is written in and the
// format its output must be, plus the JPEG sampling and whether it resizes to an icon.
struct Row {
    const char* name;
    ImageWorker worker;
    Format source;
    Format target;  // what the written bytes are
    Jpeg sampling = Jpeg::None;
    bool icon = false;  // resized to 256 x 256
};
// gtest calls this to print a failing parameter, so a row shows as its name rather than as raw
// struct bytes.
void PrintTo(const Row& c, std::ostream* out) {
    *out << c.name;
}

// Each name must be exactly the one findImageWorker knows, because IsFoundByItsName looks it up.
// It must also stay a valid identifier, because rowName turns it into the test's name.
const Row rows[] = {
    {"convertPngToJpg", &convertPngToJpg, Format::Png, Format::Jpeg, Jpeg::Yuv420},
    {"convertJpgToPng", &convertJpgToPng, Format::Jpeg, Format::Png},
    {"convertJpgToWebp", &convertJpgToWebp, Format::Jpeg, Format::WebP},
    {"convertBmpToPng", &convertBmpToPng, Format::Bmp, Format::Png},
    {"convertPngToBmp", &convertPngToBmp, Format::Png, Format::Bmp},
    {"convertJpgToBmp", &convertJpgToBmp, Format::Jpeg, Format::Bmp},
    {"convertBmpToJpg", &convertBmpToJpg, Format::Bmp, Format::Jpeg, Jpeg::Yuv420},
    {"convertTiffToPng", &convertTiffToPng, Format::Tiff, Format::Png},
    {"convertTiffToJpg", &convertTiffToJpg, Format::Tiff, Format::Jpeg, Jpeg::Yuv444},
    {"convertPngToTiff", &convertPngToTiff, Format::Png, Format::Tiff},
    {"convertJpgToTiff", &convertJpgToTiff, Format::Jpeg, Format::Tiff},
    {"convertPngToGif", &convertPngToGif, Format::Png, Format::Gif},
    {"convertJpgToGif", &convertJpgToGif, Format::Jpeg, Format::Gif},
    {"convertGifToPng", &convertGifToPng, Format::Gif, Format::Png},
    {"convertGifToJpg", &convertGifToJpg, Format::Gif, Format::Jpeg, Jpeg::Yuv444},
    {"convertIcoToPng", &convertIcoToPng, Format::Ico, Format::Png},
    {"convertIcoToJpg", &convertIcoToJpg, Format::Ico, Format::Jpeg, Jpeg::Yuv444},
    {"convertPngToIco", &convertPngToIco, Format::Png, Format::Ico, Jpeg::None, true},
    {"convertGifToIco", &convertGifToIco, Format::Gif, Format::Ico, Jpeg::None, true},
};

// Names each instantiated test after its row, for example
// Rows/EveryRow.WritesItsTargetWithTheRowsOptions/convertPngToJpg.
std::string rowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Baseline, three components, quality 100 (every quantiser 1), and the row's sampling factors.
void expectJpegOptions(const Bytes& jpeg, Jpeg sampling, const Image& source) {
    // The JPEG must use marker 0xC0 as its start of frame, the source's width and height, and Y,
    // Cb and Cr components.
    const JpegFrame frame = readJpegFrame(jpeg);
    EXPECT_EQ(frame.startOfFrame, 0xC0);
    EXPECT_EQ(frame.width, int(source.width));
    EXPECT_EQ(frame.height, int(source.height));
    ASSERT_EQ(frame.components.size(), 3u);
    // For 4:2:0 the luma component carries sampling factors 2 x 2 against chroma 1 x 1, so one
    // chroma sample covers four luma samples. For 4:4:4 all three components are 1 x 1.
    const int luma = sampling == Jpeg::Yuv420 ? 2 : 1;
    EXPECT_EQ(frame.components[0].horizontal, luma);
    EXPECT_EQ(frame.components[0].vertical, luma);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(frame.components[c].horizontal, 1);
        EXPECT_EQ(frame.components[c].vertical, 1);
    }
    // The table must not be empty, or the loop below would pass vacuously. Every entry of every
    // quantisation table must be 1.
    ASSERT_FALSE(frame.quantisers.empty());
    for (int q : frame.quantisers) EXPECT_EQ(q, 1) << "not quality 100";
}

// Paeth (filter 4) on every row of every image, and the zlib header of deflate level 6.
void expectPngOptions(const Bytes& png, size_t frames) {
    // One entry per frame. Each entry holds the zlib header bytes and the first byte of every row,
    // which is that row's filter type.
    const std::vector<PngFrameRows> images = readPngFrames(png);
    ASSERT_EQ(images.size(), frames);
    for (const PngFrameRows& image : images) {
        EXPECT_EQ(image.zlibHeader[0], 0x78);
        EXPECT_EQ(image.zlibHeader[1], 0x9C);
        // Exactly one filter byte per row. rowsOf leaves the list empty when the inflated size is
        // wrong, so this also catches a bad stride.
        ASSERT_EQ(image.filters.size(), image.height);
        for (uint8_t filter : image.filters) EXPECT_EQ(filter, 4);
    }
}

// GIF output needs one image descriptor per frame, and colour tables no larger than 256 entries.
void expectGifOptions(const Bytes& gif, size_t frames) {
    const GifTables tables = readGifTables(gif);
    ASSERT_EQ(tables.localColours.size(), frames);
    EXPECT_LE(tables.globalColours, 256);
    for (int local : tables.localColours) {
        EXPECT_LE(local, 256);
        // A frame with no local table decodes only if the file has a global one.
        EXPECT_TRUE(local > 0 || tables.globalColours > 0) << "a frame without a colour table";
    }
}

void expectTiffOptions(const Bytes& tiff, const Image& source) {
    auto tags = readTiffTags(tiff);
    // Tags 256 and 257 must hold the source's width and height as single values.
    EXPECT_EQ(tags[256], std::vector<uint64_t>{source.width});
    EXPECT_EQ(tags[257], std::vector<uint64_t>{source.height});
    EXPECT_EQ(tags[259], std::vector<uint64_t>{1}) << "Compression";
    EXPECT_EQ(tags[284], std::vector<uint64_t>{1}) << "PlanarConfiguration";
    EXPECT_EQ(tags[273].size(), 1u) << "one strip";
    EXPECT_EQ(tags[279].size(), 1u) << "one strip";
    EXPECT_EQ(tags[277], std::vector<uint64_t>{source.channels}) << "SamplesPerPixel";
    // BitsPerSample holds one value per channel. For an 8-bit RGB source that is {8, 8, 8}.
    EXPECT_EQ(tags[258], std::vector<uint64_t>(source.channels, source.bitDepth)) << "BitsPerSample";
    // Only grey with alpha and RGBA carry an extra channel, which must then be declared in one
    // ExtraSamples value.
    if (source.channels == 2 || source.channels == 4) {
        EXPECT_EQ(tags[338].size(), 1u) << "ExtraSamples";
    }
}

void expectIcoOptions(const Bytes& ico, size_t frames) {
    // Every icon image must be 256 x 256 in the directory and also inside its embedded PNG. The
    // check decodes that PNG so the two sizes cannot disagree unnoticed.
    const std::vector<IcoEntry> entries = readIcoEntries(ico);
    ASSERT_EQ(entries.size(), frames);
    for (const IcoEntry& entry : entries) {
        EXPECT_EQ(entry.width, 256);
        EXPECT_EQ(entry.height, 256);
        EXPECT_TRUE(startsWithPngSignature(entry.data));
        const std::optional<Image> image = imaging::decodePng(entry.data);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 256u);
        EXPECT_EQ(image->height, 256u);
    }
}

// A BMP that other tools read: the file header's size and offset agree with the bytes, a standard
// info header, and the picture's size.
void expectBmpLayout(const Bytes& bmp, const Image& source) {
    // 54 bytes is the 14-byte file header plus the smallest (40-byte) info header, so every read
    // below stays in range.
    ASSERT_GE(bmp.size(), 54u);
    auto le32 = [&](size_t at) {
        return uint32_t(bmp[at]) | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24;
    };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Bytes 2 to 5 hold the total file size, and bytes 10 to 13 hold the offset of the pixel data,
    // which must fall inside the file.
    EXPECT_EQ(le32(2), bmp.size());
    EXPECT_LT(le32(10), bmp.size());
    EXPECT_TRUE(le32(14) == 40 || le32(14) == 108 || le32(14) == 124)
        << "info header of " << le32(14) << " bytes";
    EXPECT_EQ(le32(18), source.width);
    // A negative height marks rows stored top to bottom, so only its magnitude is compared with
    // the source height.
    EXPECT_EQ(int32_t(le32(22)) < 0 ? -int32_t(le32(22)) : int32_t(le32(22)), int32_t(source.height));
}

// One lossless chunk, which libwebp decodes to the source's pixels exactly: grey widened to RGB,
// missing alpha opaque.
void expectLosslessWebP(const Bytes& webp, const Image& source) {
    EXPECT_EQ(readWebPChunks(webp), std::vector<std::string>{"VP8L"});
    const LibwebpPicture decoded = decodeWithLibwebp(webp);
    ASSERT_EQ(decoded.width, int(source.width));
    ASSERT_EQ(decoded.height, int(source.height));
    // Differences are counted rather than asserted pixel by pixel, so a wrong image reports one
    // failure instead of thousands.
    size_t mismatches = 0;
    for (uint32_t y = 0; y < source.height; ++y)
        for (uint32_t x = 0; x < source.width; ++x) {
            // decodeWithLibwebp always gives four bytes per pixel, row after row, so pixel (x, y)
            // starts at (y * width + x) * 4.
            const uint8_t* p = decoded.rgba.data() + (size_t(y) * source.width + x) * 4;
            mismatches += pixelAt(source, x, y) != PaletteEntry{p[0], p[1], p[2], p[3]};
        }
    EXPECT_EQ(mismatches, 0u) << "pixels that differ from the source";
}

void expectWrittenAs(const Row& row, const Bytes& result, const Image& source, size_t frames) {
    // An ASSERT here, so a result in the wrong format stops before any format-specific reader
    // parses it.
    ASSERT_EQ(imaging::detectFormat(result), row.target);
    // The frame count matters only to the PNG, GIF and ICO readers. The BMP, TIFF, JPEG and WebP
    // checks compare against the source image instead.
    switch (row.target) {
        case Format::Jpeg: expectJpegOptions(result, row.sampling, source); break;
        case Format::Png: expectPngOptions(result, frames); break;
        case Format::Gif: expectGifOptions(result, frames); break;
        case Format::Tiff: expectTiffOptions(result, source); break;
        case Format::Ico: expectIcoOptions(result, frames); break;
        case Format::Bmp: expectBmpLayout(result, source); break;
        case Format::WebP: expectLosslessWebP(result, source); break;
    }
}

class EveryRow : public testing::TestWithParam<Row> {};

// A 40 x 30 RGB gradient is written in the row's source format. It is decoded separately so the
// checks compare against what the decoder actually produced, which for a JPEG source differs from
// the gradient.
TEST_P(EveryRow, WritesItsTargetWithTheRowsOptions) {
    const Row& row = GetParam();
    const Bytes source = sourceFile(row.source, gradientPicture(40, 30, 3));
    const std::optional<Image> decoded = imaging::decodeImage(source);
    ASSERT_TRUE(decoded);
    const std::optional<Bytes> result = row.worker(source);
    ASSERT_TRUE(result);
    expectWrittenAs(row, *result, *decoded, 1);
    const std::optional<Image> back = imaging::decodeImage(*result);
    ASSERT_TRUE(back);
    // Icon rows always resize to 256 x 256; every other row keeps the source size.
    EXPECT_EQ(back->width, row.icon ? 256u : 40u);
    EXPECT_EQ(back->height, row.icon ? 256u : 30u);
}

// Bytes that are no picture at all: the JPEG rows raise, every other row gives nothing.
TEST_P(EveryRow, GivesNothingOrRaisesForBytesThatAreNoPicture) {
    const Row& row = GetParam();
    const std::string text = "just some words in a file named like a picture\n";
    const Bytes notAPicture(text.begin(), text.end());
    // Of the JPEG-source rows, only convertJpgToWebp returns an empty optional here; the others
    // throw ImageError.
    if (row.source == Format::Jpeg && row.worker != &convertJpgToWebp)
        EXPECT_THROW(row.worker(notAPicture), imaging::ImageError);
    else
        EXPECT_FALSE(row.worker(notAPicture));
}

TEST_P(EveryRow, IsFoundByItsName) {
    EXPECT_EQ(findImageWorker(GetParam().name), GetParam().worker);
}

// Runs each of the three EveryRow tests once for every row in the table.
INSTANTIATE_TEST_SUITE_P(Rows, EveryRow, testing::ValuesIn(rows), rowName);

TEST(FindImageWorker, KnowsNoOtherName) {
    // An unknown name and the empty name both give nullptr.
    EXPECT_EQ(findImageWorker("convertPngToWebp"), nullptr);
    EXPECT_EQ(findImageWorker(""), nullptr);
}

// The decoder each row uses: by content in three rows, one named format elsewhere.
struct Misnamed {
    const char* name;
    ImageWorker worker;
    // The format the bytes really hold, which differs from the format the worker's name expects.
    Format content;
    enum { Converts, GivesNothing, Raises } outcome;
};
void PrintTo(const Misnamed& c, std::ostream* out) {
    *out << c.name;
}

class MisnamedSource : public testing::TestWithParam<Misnamed> {};

TEST_P(MisnamedSource, FollowsTheRowsDecoder) {
    const Misnamed& c = GetParam();
    // A small 24 x 16 picture is enough, because only success, an empty result or an exception is
    // checked.
    const Bytes source = sourceFile(c.content, gradientPicture(24, 16, 3));
    switch (c.outcome) {
        case Misnamed::Converts: EXPECT_TRUE(c.worker(source)); break;
        case Misnamed::GivesNothing: EXPECT_FALSE(c.worker(source)); break;
        case Misnamed::Raises: EXPECT_THROW(c.worker(source), imaging::ImageError); break;
    }
}

// Only convertPngToJpg, convertPngToIco and convertJpgToWebp read the content and convert. The
// other PNG-named rows give nothing for JPEG bytes, the other JPEG-named rows throw for PNG bytes,
// and the BMP, TIFF, GIF and ICO rows give nothing for a mismatched format.
INSTANTIATE_TEST_SUITE_P(
    Rows, MisnamedSource,
    testing::Values(Misnamed{"PngHoldingJpegToJpg", &convertPngToJpg, Format::Jpeg, Misnamed::Converts},
                    Misnamed{"PngHoldingJpegToIco", &convertPngToIco, Format::Jpeg, Misnamed::Converts},
                    Misnamed{"PngHoldingJpegToBmp", &convertPngToBmp, Format::Jpeg, Misnamed::GivesNothing},
                    Misnamed{"PngHoldingJpegToTiff", &convertPngToTiff, Format::Jpeg, Misnamed::GivesNothing},
                    Misnamed{"PngHoldingJpegToGif", &convertPngToGif, Format::Jpeg, Misnamed::GivesNothing},
                    Misnamed{"JpgHoldingPngToWebp", &convertJpgToWebp, Format::Png, Misnamed::Converts},
                    Misnamed{"JpgHoldingPngToPng", &convertJpgToPng, Format::Png, Misnamed::Raises},
                    Misnamed{"JpgHoldingPngToBmp", &convertJpgToBmp, Format::Png, Misnamed::Raises},
                    Misnamed{"JpgHoldingPngToTiff", &convertJpgToTiff, Format::Png, Misnamed::Raises},
                    Misnamed{"JpgHoldingPngToGif", &convertJpgToGif, Format::Png, Misnamed::Raises},
                    Misnamed{"BmpHoldingGifToPng", &convertBmpToPng, Format::Gif, Misnamed::GivesNothing},
                    Misnamed{"TiffHoldingPngToJpg", &convertTiffToJpg, Format::Png, Misnamed::GivesNothing},
                    Misnamed{"GifHoldingBmpToIco", &convertGifToIco, Format::Bmp, Misnamed::GivesNothing},
                    Misnamed{"IcoHoldingPngToPng", &convertIcoToPng, Format::Png, Misnamed::GivesNothing}),
    [](const testing::TestParamInfo<Misnamed>& info) { return std::string(info.param.name); });

// A PNG whose header chunk fails its checksum and whose data ends early.
Bytes damagedPng() {
    // The 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC) ends at byte 33.
    // Cutting to 40 bytes therefore keeps IHDR and leaves only 7 bytes of the next chunk.
    Bytes png = imaging::encodePng(gradientPicture(16, 16, 3));
    png.resize(40);
    // The CRC occupies bytes 29 to 32, so flipping byte 30 breaks the checksum without touching
    // the header fields.
    png[30] ^= 0xFF;  // inside the IHDR CRC
    return png;
}

TEST(ConvertPngToIco, PrintsTheErrorOfADamagedFileAndGivesNothing) {
    // This row reports a damaged file on standard output, not through an exception, so the output
    // is captured.
    testing::internal::CaptureStdout();
    const std::optional<Bytes> result = convertPngToIco(damagedPng());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(result);
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    EXPECT_EQ(printed.rfind("Conversion Error: ", 0), 0u) << printed;
    EXPECT_GT(printed.size(), std::string("Conversion Error: \n").size()) << "the error's text is missing";
    EXPECT_EQ(printed.back(), '\n');
}

TEST(DamagedSource, LeavesEveryOtherPngRowAsAnError) {
    // Given the same damaged bytes, these PNG-source rows throw where convertPngToIco prints and
    // returns nothing.
    for (ImageWorker worker : {&convertPngToBmp, &convertPngToTiff, &convertPngToGif, &convertPngToJpg})
        EXPECT_THROW(worker(damagedPng()), imaging::ImageError);
}

// The icon rows stretch any picture to 256 x 256 and keep one that already is.
struct IconSize {
    const char* name;
    ImageWorker worker;
    Format source;
    uint32_t width, height;
};
void PrintTo(const IconSize& c, std::ostream* out) {
    *out << c.name;
}

class IconRows : public testing::TestWithParam<IconSize> {};

// The sizes cover a wide picture, a tall one and one that is already 256 x 256. The 256 case
// checks that nothing shifts when no stretch is needed.
TEST_P(IconRows, StretchHalvesToTheSquare) {
    const IconSize& c = GetParam();
    // Left half red, right half blue: after the stretch the halves still meet in the middle.
    Image picture = solidFrames(c.width, c.height, 3, {{0, 0, 255, 255}});
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width / 2; ++x) {
            uint8_t* p = picture.frames[0].data.data() + (size_t(y) * c.width + x) * 3;
            p[0] = 255, p[2] = 0;
        }
    const std::optional<Bytes> ico = c.worker(sourceFile(c.source, picture));
    ASSERT_TRUE(ico);
    const std::vector<IcoEntry> entries = readIcoEntries(*ico);
    ASSERT_EQ(entries.size(), 1u);
    const std::optional<Image> icon = imaging::decodePng(entries[0].data);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 256u);
    ASSERT_EQ(icon->height, 256u);
    // Columns 120 and 136 sit either side of the middle while staying clear of the resampling
    // blend at column 128. A tolerance of 16 allows for filtering.
    for (uint32_t y : {0u, 128u, 255u}) {
        EXPECT_TRUE(near(pixelAt(*icon, 0, y), {255, 0, 0, 255}, 16)) << "y " << y;
        EXPECT_TRUE(near(pixelAt(*icon, 120, y), {255, 0, 0, 255}, 16)) << "y " << y;
        EXPECT_TRUE(near(pixelAt(*icon, 136, y), {0, 0, 255, 255}, 16)) << "y " << y;
        EXPECT_TRUE(near(pixelAt(*icon, 255, y), {0, 0, 255, 255}, 16)) << "y " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, IconRows,
                         testing::Values(IconSize{"PngToIcoWide", &convertPngToIco, Format::Png, 100, 50},
                                         IconSize{"PngToIcoTall", &convertPngToIco, Format::Png, 20, 300},
                                         IconSize{"PngToIcoSquare", &convertPngToIco, Format::Png, 256, 256},
                                         IconSize{"GifToIcoWide", &convertGifToIco, Format::Gif, 100, 50},
                                         IconSize{"GifToIcoSquare", &convertGifToIco, Format::Gif, 256, 256}),
                         [](const testing::TestParamInfo<IconSize>& info) {
                             return std::string(info.param.name);
                         });

TEST(ConvertPngToIco, KeepsTheExactPixelsOfA256Square) {
    // Four channels, so the alpha channel also goes through unchanged.
    const Image picture = gradientPicture(256, 256, 4);
    const std::optional<Bytes> ico = convertPngToIco(imaging::encodePng(picture));
    ASSERT_TRUE(ico);
    const std::vector<IcoEntry> entries = readIcoEntries(*ico);
    ASSERT_EQ(entries.size(), 1u);
    const std::optional<Image> icon = imaging::decodePng(entries[0].data);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->channels, 4);
    // Identical bytes show that a 256 square is neither resampled nor converted.
    EXPECT_EQ(icon->frames[0].data, picture.frames[0].data);
}

// An RGB source gains an opaque alpha; RGBA keeps its transparency; grey stays as it is.
struct IconChannels {
    const char* name;
    uint8_t sourceChannels;
    uint8_t iconChannels;  // 0: the encoder's choice
};
void PrintTo(const IconChannels& c, std::ostream* out) {
    *out << c.name;
}

class PngToIcoChannels : public testing::TestWithParam<IconChannels> {};

TEST_P(PngToIcoChannels, AddsOpaqueAlphaToRgbAndKeepsTransparency) {
    const IconChannels& c = GetParam();
    // The listed alpha of 0 can only survive in the sources that have an alpha channel. For 3- and
    // 1-channel sources it is ignored.
    Image picture = solidFrames(64, 64, c.sourceChannels, {{200, 100, 50, 0}});
    const std::optional<Bytes> ico = convertPngToIco(imaging::encodePng(picture));
    ASSERT_TRUE(ico);
    const std::vector<IcoEntry> entries = readIcoEntries(*ico);
    ASSERT_EQ(entries.size(), 1u);
    const std::optional<Image> icon = imaging::decodePng(entries[0].data);
    ASSERT_TRUE(icon);
    if (c.iconChannels) {
        EXPECT_EQ(icon->channels, c.iconChannels);
    }
    // Sample points at 200 and 255 lie inside the icon, because a 64 x 64 source is always
    // stretched to 256 x 256.
    const uint8_t expectedAlpha = c.sourceChannels == 3 || c.sourceChannels == 1 ? 255 : 0;
    for (uint32_t y : {0u, 100u, 255u})
        for (uint32_t x : {0u, 200u, 255u}) EXPECT_EQ(pixelAt(*icon, x, y).a, expectedAlpha);
}

INSTANTIATE_TEST_SUITE_P(Rows, PngToIcoChannels,
                         testing::Values(IconChannels{"Rgb", 3, 4}, IconChannels{"Rgba", 4, 4},
                                         IconChannels{"Grey", 1, 0}, IconChannels{"GreyAlpha", 2, 0}),
                         [](const testing::TestParamInfo<IconChannels>& info) {
                             return std::string(info.param.name);
                         });

// Frames: the PNG, GIF and ICO encoders write every frame, the others the first one.
const std::vector<PaletteEntry> threeColours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

struct Animated {
    const char* name;
    ImageWorker worker;
    Format source;
    // The rows expecting three frames rely on solidFrames making one frame per listed colour, and
    // on iconFile making one image per picture.
    size_t frames;  // in the result
};
void PrintTo(const Animated& c, std::ostream* out) {
    *out << c.name;
}

class AnimatedSource : public testing::TestWithParam<Animated> {};

TEST_P(AnimatedSource, KeepsEveryFrameWhereTheTargetCan) {
    const Animated& c = GetParam();
    const Bytes source =
        c.source == Format::Ico
            ? iconFile({solidFrames(48, 48, 4, {threeColours[0]}), solidFrames(48, 48, 4, {threeColours[1]}),
                        solidFrames(48, 48, 4, {threeColours[2]})})
            : sourceFile(c.source, solidFrames(48, 48, 3, threeColours));
    const std::optional<Bytes> result = c.worker(source);
    ASSERT_TRUE(result);
    const std::optional<Image> back = imaging::decodeImage(*result);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frames.size(), c.frames);
    // The centre pixel avoids edge filtering; a tolerance of 12 allows for lossy JPEG output.
    for (size_t f = 0; f < c.frames; ++f)
        EXPECT_TRUE(near(pixelAt(*back, back->width / 2, back->height / 2, f), threeColours[f], 12))
            << "frame " << f;
    if (imaging::detectFormat(*result) == Format::Png) {
        const std::vector<PngChunk> chunks = readPngChunks(*result);
        ASSERT_GE(chunks.size(), 2u);
        // In an animated PNG the animation control chunk comes directly after IHDR. Only the low
        // byte of its big-endian num_frames is compared, which is enough for counts under 256.
        ASSERT_EQ(chunks[1].type, "acTL");
        EXPECT_EQ(uint32_t(chunks[1].data[3]), c.frames) << "num_frames";
        expectPngOptions(*result, c.frames);
    }
    if (imaging::detectFormat(*result) == Format::Ico) expectIcoOptions(*result, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Rows, AnimatedSource,
                         testing::Values(Animated{"GifToPng", &convertGifToPng, Format::Gif, 3},
                                         Animated{"GifToIco", &convertGifToIco, Format::Gif, 3},
                                         Animated{"GifToJpg", &convertGifToJpg, Format::Gif, 1},
                                         Animated{"PngToBmp", &convertPngToBmp, Format::Png, 1},
                                         Animated{"PngToTiff", &convertPngToTiff, Format::Png, 1},
                                         Animated{"PngToGif", &convertPngToGif, Format::Png, 3},
                                         Animated{"JpgHoldingPngToWebp", &convertJpgToWebp, Format::Png, 1},
                                         Animated{"IcoToPng", &convertIcoToPng, Format::Ico, 3},
                                         Animated{"IcoToJpg", &convertIcoToJpg, Format::Ico, 1}),
                         [](const testing::TestParamInfo<Animated>& info) {
                             return std::string(info.param.name);
                         });

TEST(ConvertIcoToPng, GivesOneFrameForEachImageOfAnIconWithSeveralSizes) {
    // Three sizes, 16, 32 and 64, of distinct colours.
    const Bytes ico =
        iconFile({solidFrames(16, 16, 4, {threeColours[0]}), solidFrames(32, 32, 4, {threeColours[1]}),
                  solidFrames(64, 64, 4, {threeColours[2]})});
    const std::optional<Bytes> png = convertIcoToPng(ico);
    ASSERT_TRUE(png);
    const std::optional<Image> back = imaging::decodePng(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames.size(), 3u);
    // The PNG canvas takes the size of the largest icon image, 64 x 64.
    EXPECT_EQ(back->width, 64u);
    EXPECT_EQ(back->height, 64u);
    expectPngOptions(*png, 3);
}

// The row decodes by content: whatever the source holds, the result keeps its pixels exactly.
struct WebPSource {
    const char* name;
    Format format;
    uint8_t channels;
};
void PrintTo(const WebPSource& c, std::ostream* out) {
    *out << c.name;
}

class ConvertJpgToWebp : public testing::TestWithParam<WebPSource> {};

TEST_P(ConvertJpgToWebp, KeepsTheDecodedSourceExactly) {
    const WebPSource& c = GetParam();
    // An odd 45 x 33 size means rows do not fall on even block boundaries.
    Image picture = gradientPicture(45, 33, c.channels);
    if (c.channels == 4 || c.channels == 2)
        picture.frames[0].data[c.channels - 1] = 0;  // one pixel fully transparent
    const Bytes source = sourceFile(c.format, picture);
    // The reference is the decoded source rather than the gradient, because a JPEG source is
    // already lossy. The WebP must then match what was decoded, not the original picture.
    const std::optional<Image> decoded = imaging::decodeImage(source);
    ASSERT_TRUE(decoded);
    const std::optional<Bytes> result = convertJpgToWebp(source);
    ASSERT_TRUE(result);
    expectLosslessWebP(*result, *decoded);
}

// Covers JPEG, PNG and BMP inputs across every channel count from grey to RGBA.
INSTANTIATE_TEST_SUITE_P(
    Sources, ConvertJpgToWebp,
    testing::Values(WebPSource{"RgbJpeg", Format::Jpeg, 3}, WebPSource{"RgbPng", Format::Png, 3},
                    WebPSource{"RgbaPng", Format::Png, 4}, WebPSource{"GreyPng", Format::Png, 1},
                    WebPSource{"GreyAlphaPng", Format::Png, 2}, WebPSource{"RgbaBmp", Format::Bmp, 4}),
    [](const testing::TestParamInfo<WebPSource>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// An icon whose first image is smaller than a later one: the JPEG is that first image at its own
// size, not the largest canvas with the image in a corner on black.
TEST(ConvertIcoToJpg, GivesTheFirstImageAtItsOwnSize) {
    // The smaller image comes first, which separates "the first image" from "the largest image".
    const Bytes ico =
        iconFile({solidFrames(16, 16, 4, {threeColours[0]}), solidFrames(32, 32, 4, {threeColours[1]})});
    const std::optional<Bytes> jpg = convertIcoToJpg(ico);
    ASSERT_TRUE(jpg);
    const Image back = imaging::decodeJpeg(*jpg);
    EXPECT_EQ(back.width, 16u);
    EXPECT_EQ(back.height, 16u);
    // The far corner is still red, so no black padding or second image has been drawn in.
    EXPECT_TRUE(near(pixelAt(back, 15, 15), threeColours[0], 12));
}

}  // namespace
