/*
 * Tests the PNG decoder on hand-built files and on the PngSuite corpus. The local helpers build
 * files piece by piece: ihdr makes the header chunk, filterRows applies the five row filters as an
 * encoder would, idatChunks deflates the filtered rows and cuts them into IDAT chunks, and
 * withBadCrc spoils one chunk's checksum. These are joined with the shared pngChunk, pngFile and
 * zlibDeflate helpers. Decoded samples are compared with the raw bytes, with reference renderings
 * or with sibling files. Failures must land in one of three outcomes: nothing for a file that is
 * not PNG, Damaged, or TooLarge, and a large claim must not make memory grow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/error.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Turns a nothing result into an exception, so a corpus file the decoder does not take as PNG
// fails the test with its path instead of being dereferenced.
Image decodeFile(const std::filesystem::path& path) {
    std::optional<Image> image = decodePng(readFile(path));
    if (!image) throw std::runtime_error("no picture from " + path.string());
    return *image;
}

// The payload is big-endian width and height, then depth and colour type, then zero compression,
// filter and interlace methods: 13 bytes. Every hand-made picture is therefore non-interlaced.
Bytes ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
    Bytes data;
    putBe32(data, width);
    putBe32(data, height);
    data.insert(data.end(), {depth, colorType, 0, 0, 0});
    return pngChunk("IHDR", data);
}

// A PNG chunk ends with its four CRC bytes, so flipping one bit of the last byte spoils only the
// checksum and leaves the length, type and data as they were.
Bytes withBadCrc(Bytes chunk) {
    chunk.back() ^= 1;
    return chunk;
}

// Filters rows of `rowBytes` bytes the way an encoder does, row y with filter type y % 5, each row
// behind its filter byte.
Bytes filterRows(const Bytes& raw, size_t rowBytes, size_t bpp) {
    Bytes out;
    // Each rowBytes of input gives one output row. raw is expected to hold whole rows.
    for (size_t y = 0; y * rowBytes < raw.size(); ++y) {
        // Cycling the type by row means the 12 rows of the main test use None, Sub, Up, Average
        // and Paeth at least twice each.
        const uint8_t filter = uint8_t(y % 5);
        out.push_back(filter);
        for (size_t i = 0; i < rowBytes; ++i) {
            auto at = [&](size_t row, size_t column) { return int(raw[row * rowBytes + column]); };
            // a is the same byte of the pixel to the left, b the byte above and c the byte
            // above-left. Outside the picture they count as 0, so Up on row 0 leaves bytes
            // unchanged.
            const int a = i >= bpp ? at(y, i - bpp) : 0, b = y > 0 ? at(y - 1, i) : 0;
            const int c = i >= bpp && y > 0 ? at(y - 1, i - bpp) : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // The predictors are indexed by filter type. Average rounds down. Paeth takes
            // whichever of a, b or c is nearest to a + b - c, preferring a and then b on ties:
            // a=10, b=20, c=15 gives p=15, distances 5, 5 and 0, so c.
            const int predictors[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // The uint8_t cast wraps the difference modulo 256, as PNG filtering does: raw 3 with
            // prediction 10 is stored as 249.
            out.push_back(uint8_t(at(y, i) - predictors[filter]));
        }
    }
    return out;
}

// The image data as a zlib stream cut into IDAT chunks of at most `size` bytes.
std::vector<Bytes> idatChunks(const Bytes& rows, size_t size) {
    // The stream is deflated once and then cut, so chunk boundaries can fall anywhere in it, even
    // inside the zlib header. The decoder has to join the IDAT payloads before inflating.
    const Bytes stream = zlibDeflate(rows);
    std::vector<Bytes> chunks;
    // std::min shortens the last chunk to whatever remains.
    for (size_t i = 0; i < stream.size(); i += size)
        chunks.push_back(
            pngChunk("IDAT", Bytes(stream.begin() + i, stream.begin() + std::min(stream.size(), i + size))));
    return chunks;
}

}  // namespace

// Random pictures with every filter type, at every pixel size, over several IDAT chunks, decode to
// their samples (16-bit ones in native order, grey below 8 bits scaled).
TEST(PngDecoder, EveryFilterTypeAtEveryPixelSize) {
    // Colour types 0, 2, 4 and 6 at depths 8 and 16, plus 4-bit grey as the one sub-byte depth.
    struct Case {
        const char* name;
        uint8_t depth, colorType, channels;
    } cases[] = {
        {"grey 4", 4, 0, 1},         {"grey 8", 8, 0, 1},  {"grey+alpha 8", 8, 4, 2},
        {"RGB 8", 8, 2, 3},          {"RGBA 8", 8, 6, 4},  {"grey 16", 16, 0, 1},
        {"grey+alpha 16", 16, 4, 2}, {"RGB 16", 16, 2, 3}, {"RGBA 16", 16, 6, 4},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        for (uint32_t width : {1u, 3u, 67u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", width " << width);
            constexpr uint32_t height = 12;
            // Bits are rounded up to whole bytes. For 4-bit grey at width 3 that is 12 bits, so 2
            // bytes. For 16-bit RGBA at width 67 it is 4288 bits, so 536 bytes.
            const size_t rowBytes = (size_t(width) * c.channels * c.depth + 7) / 8;
            Bytes raw(rowBytes * height);
            // The random fill includes the unused low bits at the end of odd-width 4-bit rows. The
            // decoder has to ignore them.
            for (uint8_t& v : raw) v = uint8_t(random());
            // The filters look back this many bytes, with a minimum of 1 for sub-byte depths:
            // 4-bit grey gives 1 and 16-bit RGB gives 6.
            const size_t bpp = std::max(1, c.channels * c.depth / 8);
            std::vector<Bytes> chunks = {ihdr(width, height, c.depth, c.colorType)};
            // With at most 50 bytes per IDAT, the wider cases spread their data over several
            // chunks.
            for (Bytes& idat : idatChunks(filterRows(raw, rowBytes, bpp), 50))
                chunks.push_back(std::move(idat));
            chunks.push_back(pngChunk("IEND", {}));
            const Image image = *decodePng(pngFile(chunks));
            ASSERT_EQ(image.channels, c.channels);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    for (uint32_t ch = 0; ch < c.channels; ++ch) {
                        const uint8_t* row = raw.data() + y * rowBytes;
                        const size_t i = size_t(x) * c.channels + ch;
                        // 16-bit samples are rebuilt big-endian into the native value. 4-bit
                        // samples take the high nibble first and are scaled by 17, so 0x7f at i =
                        // 0 gives 7 * 17 = 119, and 15 gives 255.
                        const uint16_t expected = c.depth == 16 ? uint16_t(row[2 * i] << 8 | row[2 * i + 1])
                                                  : c.depth == 8
                                                      ? row[i]
                                                      : uint16_t(((row[i / 2] >> (i % 2 ? 0 : 4)) & 15) * 17);
                        ASSERT_EQ(sampleAt(image, 0, x, y, ch), expected)
                            << "at " << x << ", " << y << ", channel " << ch;
                    }
        }
    }
}

// Quirks that libspng lets through keep decoding to the same picture.
TEST(PngDecoder, TolerableQuirksDecodeLikeTheCleanFile) {
    // This is a 2 x 2 RGB picture. filterRows gives row 0 filter None and row 1 filter Sub.
    const Bytes rows = filterRows(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6, 3);
    const Bytes stream = zlibDeflate(rows);
    const Bytes header = ihdr(2, 2, 8, 2), end = pngChunk("IEND", {});
    const Bytes clean = pngFile({header, pngChunk("IDAT", stream), end});
    // The inflated data holds four rows for a two-row picture.
    Bytes extraRows = rows;
    extraRows.insert(extraRows.end(), rows.begin(), rows.end());
    Bytes afterStream = stream;
    // Junk follows the end of the zlib stream inside the same IDAT.
    afterStream.insert(afterStream.end(), {'j', 'u', 'n', 'k'});
    std::vector<Bytes> oneByteIdats = {header};
    // Each byte of the stream gets its own IDAT chunk.
    for (uint8_t byte : stream) oneByteIdats.push_back(pngChunk("IDAT", Bytes{byte}));
    oneByteIdats.push_back(end);
    Bytes afterEnd = clean;
    afterEnd.insert(afterEnd.end(), {1, 2, 3});
    // Each file differs from the clean one by a single quirk, and it has to decode without an
    // error to identical bytes.
    const std::pair<const char*, Bytes> cases[] = {
        {"more rows in the stream than the picture has",
         pngFile({header, pngChunk("IDAT", zlibDeflate(extraRows)), end})},
        {"bytes after the zlib stream", pngFile({header, pngChunk("IDAT", afterStream), end})},
        {"empty IDAT after the stream",
         pngFile({header, pngChunk("IDAT", stream), pngChunk("IDAT", {}), end})},
        {"ancillary chunk with a bad CRC after the image data",
         pngFile({header, pngChunk("IDAT", stream), withBadCrc(pngChunk("tEXt", Bytes{'a', 0, 'b'})), end})},
        {"one IDAT per byte", pngFile(oneByteIdats)},
        {"bytes after IEND", afterEnd},
    };
    const Image expected = *decodePng(clean);
    const auto& pixels = expected.frames[0].data;
    // This confirms the clean file first, so that a wrong baseline cannot make every quirk agree
    // with it.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Image image = *decodePng(bytes);
        EXPECT_EQ(image.frames[0].data, expected.frames[0].data);
    }
}

// Every good PngSuite file, whatever its colour type, depth or interlacing, shows the pixels of its
// reference rendering (8-bit RGBA, not interlaced).
TEST(PngDecoder, PngSuiteMatchesReferenceRenderings) {
    const auto files = corpusFiles("png/pngsuite/primary");
    // Requiring more than 50 files makes a missing or emptied corpus directory fail instead of
    // passing with nothing checked.
    ASSERT_GT(files.size(), 50u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Image image = decodeFile(file);
        // Each reference has the same file name in the primary_check directory.
        const Image reference = decodeFile(corpusPath("png/pngsuite/primary_check") / file.filename());
        ASSERT_EQ(image.width, reference.width);
        ASSERT_EQ(image.height, reference.height);
        // Both sides go through toRgba8, so the file's colour type and depth need not match the
        // reference's.
        EXPECT_EQ(toRgba8(image), toRgba8(reference));
    }
}

// The 16-bit files carry no rendering; files that the suite's result list gives the same pixel hash
// (interlaced, chunk-split and background variants of one picture) must decode to identical samples.
TEST(PngDecoder, PngSuite16BitVariantsAgree) {
    std::ifstream list(corpusPath("png/pngsuite/ref_results.csv"));
    std::map<std::string, std::vector<std::string>> byHash;
    for (std::string line; std::getline(list, line);) {
        // rfind with position 0 is a starts-with test. Only rows for the 16bit directory are kept.
        if (line.rfind("pngsuite/16bit/", 0) != 0) continue;
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        // The key is the row's last field. The name is the first field minus its "pngsuite/"
        // prefix, so "pngsuite/16bit/basn0g16.png" is stored as "16bit/basn0g16.png", relative to
        // the corpus's png/pngsuite directory.
        byHash[fields.back()].push_back(fields[0].substr(std::string("pngsuite/").size()));
    }
    // An unreadable list yields no lines. This floor makes that a failure rather than an empty
    // pass.
    ASSERT_GE(byHash.size(), 4u);
    for (const auto& [hash, names] : byHash) {
        // The first file of each group is the yardstick. It is also compared with itself inside
        // the loop.
        const Image first = decodeFile(corpusPath("png/pngsuite/" + names[0]));
        EXPECT_EQ(first.bitDepth, 16) << names[0];
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const Image other = decodeFile(corpusPath("png/pngsuite/" + name));
            EXPECT_EQ(other.channels, first.channels);
            EXPECT_EQ(other.frames[0].data, first.frames[0].data);
        }
    }
}

TEST(PngDecoder, CorruptPngSuiteFilesRaiseOrGiveNothing) {
    for (const auto& file : corpusFiles("png/pngsuite/corrupt")) {
        SCOPED_TRACE(file.filename().string());
        try {
            // Both outcomes are accepted: nothing, or ImageError with code Damaged. TooLarge fails
            // the comparison, and any other exception escapes and fails the test.
            EXPECT_FALSE(decodePng(readFile(file)).has_value());
        } catch (const ImageError& error) {
            EXPECT_EQ(error.code(), ErrorCode::Damaged) << error.what();
        }
    }
}

// What each colour type and depth becomes.
TEST(PngDecoder, LayoutPerColourTypeAndDepth) {
    struct Case {
        const char* file;
        uint8_t channels, bitDepth;
        int paletteSize;  // 0: no palette
    } cases[] = {
        {"primary/basn0g01.png", 1, 8, 0},   {"primary/basn0g02.png", 1, 8, 0},
        {"primary/basn0g04.png", 1, 8, 0},   {"primary/basn0g08.png", 1, 8, 0},
        {"16bit/basn0g16.png", 1, 16, 0},    {"primary/basn2c08.png", 3, 8, 0},
        {"16bit/basn2c16.png", 3, 16, 0},    {"primary/basn3p01.png", 3, 8, 2},
        {"primary/basn3p04.png", 3, 8, 15},  {"primary/basn3p08.png", 3, 8, 256},
        {"primary/basn4a08.png", 2, 8, 0},   {"16bit/basn4a16.png", 2, 16, 0},
        {"primary/basn6a08.png", 4, 8, 0},   {"16bit/basn6a16.png", 4, 16, 0},
        {"primary/tbbn3p08.png", 4, 8, 246},  // tRNS folded into the palette
        {"primary/tbbn0g04.png", 2, 8, 0},    // grey colour key becomes alpha
        {"primary/tbrn2c08.png", 4, 8, 0},    // RGB colour key becomes alpha
        {"16bit/tbwn0g16.png", 2, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Image image = decodeFile(corpusPath(std::string("png/pngsuite/") + c.file));
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.bitDepth, c.bitDepth);
        // A picture without a palette counts as 0. An expected 0 therefore also catches a palette
        // that should not be there.
        EXPECT_EQ(image.hasPalette() ? int(image.palette->size()) : 0, c.paletteSize);
        EXPECT_EQ(image.frames.size(), 1u);
    }
}

// 16-bit samples are big-endian in the file and native in the picture; low-depth grey is scaled to 8;
// a tRNS colour key becomes an alpha channel at the sample's depth.
TEST(PngDecoder, SampleValuesOfHandMadeFiles) {
    struct Case {
        const char* name;
        uint8_t depth, colorType;
        uint32_t width;
        Bytes row;                      // one filtered row (filter byte first)
        Bytes trns;                     // tRNS payload, if any
        std::vector<uint16_t> samples;  // every sample of the decoded row, channels interleaved
    } cases[] = {
        {"16-bit grey", 16, 0, 2, {0, 0x12, 0x34, 0xfe, 0xdc}, {}, {0x1234, 0xfedc}},
        {"2-bit grey", 2, 0, 4, {0, 0b00011011}, {}, {0, 85, 170, 255}},
        {"4-bit grey", 4, 0, 4, {0, 0x0f, 0x70}, {}, {0, 255, 119, 0}},
        {"4-bit grey keyed", 4, 0, 2, {0, 0x7f}, {0, 7}, {119, 0, 255, 255}},
        {"16-bit grey keyed",
         16,
         0,
         2,
         {0, 0x12, 0x34, 0x12, 0x35},
         {0x12, 0x34},
         {0x1234, 0, 0x1235, 65535}},
        {"8-bit RGB keyed", 8, 2, 2, {0, 1, 2, 3, 1, 2, 4}, {0, 1, 0, 2, 0, 3}, {1, 2, 3, 0, 1, 2, 4, 255}},
        {"16-bit RGB keyed", 16, 2, 1, {0, 1, 0, 2, 0, 3, 0}, {1, 0, 2, 0, 3, 0}, {256, 512, 768, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // tRNS goes before IDAT as PNG requires. Each row starts with filter byte 0, so its bytes
        // are the samples. In "4-bit grey keyed", the row 0x7f holds 7 and 15, and the key is the
        // 16-bit value 7: the first pixel becomes 119 with alpha 0, and the second 255 with alpha
        // 255.
        std::vector<Bytes> chunks = {ihdr(c.width, 1, c.depth, c.colorType)};
        if (!c.trns.empty()) chunks.push_back(pngChunk("tRNS", c.trns));
        chunks.push_back(pngChunk("IDAT", zlibDeflate(c.row)));
        chunks.push_back(pngChunk("IEND", {}));
        const Image image = *decodePng(pngFile(chunks));
        ASSERT_EQ(image.width, c.width);
        std::vector<uint16_t> samples;
        // Samples are read with the decoded channel count, so the alpha channel added by a colour
        // key comes out interleaved.
        for (uint32_t x = 0; x < c.width; ++x)
            for (uint32_t ch = 0; ch < image.channels; ++ch) samples.push_back(sampleAt(image, 0, x, 0, ch));
        EXPECT_EQ(samples, c.samples);
    }
}

TEST(PngDecoder, NotAPngGivesNothing) {
    // None of these begin with the full eight-byte PNG signature. Each must give nothing rather
    // than raise.
    const Bytes cases[] = {{}, {0x89, 'P', 'N', 'G'}, {0xff, 0xd8, 0xff, 0xe0, 0, 0x10}, Bytes(64, 'a')};
    for (const Bytes& bytes : cases) EXPECT_FALSE(decodePng(bytes).has_value());
}

TEST(PngDecoder, DamagedStreamsRaise) {
    const Bytes good = pngFile(
        {ihdr(2, 2, 8, 0), pngChunk("IDAT", zlibDeflate(Bytes{0, 1, 2, 0, 3, 4})), pngChunk("IEND", {})});
    // The unmodified file has to decode, so any error below comes from its mutation.
    ASSERT_TRUE(decodePng(good));
    Bytes badCrc = good;
    // The offset skips the 8-byte signature, IHDR's 4-byte length and 4-byte type, and its 13 data
    // bytes, landing on the fourth byte of its CRC.
    badCrc[8 + 8 + 13 + 3] ^= 1;  // IHDR's CRC
    // Dropping 20 bytes removes the 12-byte IEND and the last 8 bytes of the IDAT chunk.
    const Bytes truncated(good.begin(), good.end() - 20);
    // The stream holds one 3-byte row where the picture needs two.
    const Bytes shortData =
        pngFile({ihdr(2, 2, 8, 0), pngChunk("IDAT", zlibDeflate(Bytes{0, 1, 2})), pngChunk("IEND", {})});
    const Bytes noData = pngFile({ihdr(2, 2, 8, 0), pngChunk("IEND", {})});
    // Depth 3 is not allowed for any PNG colour type.
    const Bytes badDepth =
        pngFile({ihdr(2, 2, 3, 0), pngChunk("IDAT", zlibDeflate(Bytes(6, 0))), pngChunk("IEND", {})});
    const Bytes header = ihdr(2, 2, 8, 0), end = pngChunk("IEND", {});
    const Bytes stream = zlibDeflate(Bytes{0, 1, 2, 0, 3, 4});
    // Splitting the stream after 4 bytes gives two IDATs, so a bad CRC can be put on either one.
    const Bytes head(stream.begin(), stream.begin() + 4), tail(stream.begin() + 4, stream.end());
    // The second row's filter byte is 5, and only types 0 to 4 exist.
    const Bytes badFilter = pngFile({header, pngChunk("IDAT", zlibDeflate(Bytes{0, 1, 2, 5, 3, 4})), end});
    // Removing 6 bytes cuts the Adler-32 and 2 bytes of deflate data.
    const Bytes cutStream = pngFile({header, pngChunk("IDAT", Bytes(stream.begin(), stream.end() - 6)), end});
    Bytes badAdler = stream;
    badAdler.back() ^= 1;
    const Bytes adler = pngFile({header, pngChunk("IDAT", badAdler), end});
    const Bytes firstIdatCrc =
        pngFile({header, withBadCrc(pngChunk("IDAT", head)), pngChunk("IDAT", tail), end});
    const Bytes lastIdatCrc =
        pngFile({header, pngChunk("IDAT", head), withBadCrc(pngChunk("IDAT", tail)), end});
    const Bytes splitIdats = pngFile(
        {header, pngChunk("IDAT", head), pngChunk("tEXt", Bytes{'a', 0, 'b'}), pngChunk("IDAT", tail), end});
    const Bytes noEnd = pngFile({header, pngChunk("IDAT", stream)});
    const Bytes endCrc = pngFile({header, pngChunk("IDAT", stream), withBadCrc(end)});
    // An upper-case first letter marks a chunk as critical. The decoder has to refuse one it does
    // not know, even after the image data.
    const Bytes unknownCritical =
        pngFile({header, pngChunk("IDAT", stream), pngChunk("ABCD", Bytes{1}), end});
    // Under the decompression-ratio guard's 256 MiB, so that the short data is what refuses it.
    const Bytes bigClaim =
        pngFile({ihdr(8000, 8000, 8, 6), pngChunk("IDAT", zlibDeflate(Bytes(1000, 0))), end});
    const std::pair<const char*, const Bytes*> cases[] = {
        {"IHDR CRC", &badCrc},
        {"cut short", &truncated},
        {"too little data", &shortData},
        {"no IDAT", &noData},
        {"bit depth 3", &badDepth},
        {"filter type 5", &badFilter},
        {"zlib stream cut short", &cutStream},
        {"Adler-32", &adler},
        {"first IDAT CRC", &firstIdatCrc},
        {"last IDAT CRC", &lastIdatCrc},
        {"IDAT chunks split by another chunk", &splitIdats},
        {"no IEND", &noEnd},
        {"IEND CRC", &endCrc},
        {"unknown critical chunk after the image data", &unknownCritical},
        {"a big picture claimed by little data", &bigClaim},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Every case has to raise with code Damaged. Returning nothing or another code fails.
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodePng(*bytes); });
    }
}

// A picture inside the budget (8000 x 8000 RGBA: 256 MB) claimed by 1000 zero bytes is found out row by
// row, before anything of its size is touched.
TEST(PngDecoder, ABigClaimWithoutItsDataTouchesNoPictureSizedMemory) {
    const Bytes png = pngFile(
        {ihdr(8000, 8000, 8, 6), pngChunk("IDAT", zlibDeflate(Bytes(1000, 0))), pngChunk("IEND", {})});
    // The peak is taken before decoding and again afterwards. A rise below 64 MiB, a quarter of
    // the picture's 256 MB, shows the decoder did not fill a buffer of the picture's size before
    // finding the data short.
    const uint64_t before = peakResidentBytes();
    expectImageError(ErrorCode::Damaged, [&] { decodePng(png); });
    EXPECT_LT(peakResidentBytes() - before, 64u << 20);
}

// A few hundred bytes claiming a huge picture are refused from the header, before any pixel memory.
TEST(PngDecoder, HugeHeaderRefusedAsTooLarge) {
    for (auto [width, height] :
         {std::pair{100000u, 100000u}, std::pair{60000u, 60000u}, std::pair{65535u, 1u << 20}}) {
        const Bytes png = pngFile(
            {ihdr(width, height, 8, 6), pngChunk("IDAT", zlibDeflate(Bytes(1000, 0))), pngChunk("IEND", {})});
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        imaging::test::expectImageError(ErrorCode::TooLarge, [&] { decodePng(png); });
    }
}

// Every PNG of the corpora ends in a picture, nothing or an error.
TEST(PngDecoder, EveryCorpusFileEndsCleanly) {
    for (const auto& file : corpusFiles("png")) {
        // Other files in the corpus directories are skipped.
        if (file.extension() != ".png") continue;
        SCOPED_TRACE(file.string());
        try {
            if (std::optional<Image> image = decodePng(readFile(file))) {
                ASSERT_FALSE(image->frames.empty());
                // A picture that is returned must have at least one frame, and each frame must be
                // exactly frameBytes long. Any ImageError is accepted, but other exceptions fail
                // the test.
                for (const Frame& frame : image->frames) EXPECT_EQ(frame.data.size(), image->frameBytes());
            }
        } catch (const ImageError&) {
        }
    }
}
