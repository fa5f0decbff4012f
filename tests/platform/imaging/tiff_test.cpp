/*
 * Tests the TIFF codec against libtiff in both directions, passing bytes through files in gtest's
 * temporary directory because libtiff is opened here by path. libtiff opens our encoder's output
 * to check its tags, and our decoder then reads it back. libtiff writes strips, tiles, separate
 * planes and several compressions for our decoder to read sample for sample. Hand-built
 * directories test refusal of oversized and damaged files. A corpus of outside files checks that
 * decoding ends in a picture, nothing or an ImageError. writeWithLibtiff and Readback each create,
 * use and remove their scratch file within one call or one object's lifetime.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "fixtures.h"
#include "fixtures_synthetic.h"
#include "imaging/codecs.h"
#include "imaging/error.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using synthetic::maxDifference;
using synthetic::pattern;
using synthetic::sampleAt;

// Reads the whole file as bytes; a file that cannot be opened gives an empty result.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Each caller passes a distinct name, so cases running at once in separate processes do not share
// a path.
fs::path scratch(const std::string& name) {
    return fs::path(testing::TempDir()) / ("tiff_test_" + name + ".tif");
}

// Writes a file with plain libtiff: `tags` sets the layout, `write` the data.
Bytes writeWithLibtiff(const std::string& name, const std::function<void(TIFF*)>& tags,
                       const std::function<void(TIFF*)>& write) {
    const fs::path path = scratch(name);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    // Tags must be set before any data is written, so the layout callback runs first.
    tags(tif);
    write(tif);
    // Closing writes the directory and data out to disk; the file is read only after that.
    TIFFClose(tif);
    Bytes bytes = readFile(path);
    fs::remove(path);
    return bytes;
}

// Opens bytes that our encoder wrote with plain libtiff, through a file.
struct Readback {
    TIFF* tif = nullptr;
    fs::path path;
    // Writes the bytes to a scratch file and opens it with libtiff for reading. tif stays null if
    // libtiff refuses the file, which callers check first.
    explicit Readback(const Bytes& bytes, const std::string& name) : path(scratch(name)) {
        // The unnamed ofstream is destroyed, and so closed and flushed, at the end of this
        // statement, before TIFFOpen reads the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        tif = TIFFOpen(path.c_str(), "r");
    }
    // Closes libtiff's handle before removing the file it reads from.
    ~Readback() {
        if (tif) TIFFClose(tif);
        fs::remove(path);
    }
    // TIFFGetField writes through the pointer with the tag's own storage type, so u32 and u16 must
    // each be used with tags of that width. A missing tag fails the expectation and returns 0.
    uint32_t u32(ttag_t tag) const {
        uint32_t v = 0;
        EXPECT_TRUE(TIFFGetField(tif, tag, &v)) << tag;
        return v;
    }
    uint16_t u16(ttag_t tag) const {
        uint16_t v = 0;
        EXPECT_TRUE(TIFFGetField(tif, tag, &v)) << tag;
        return v;
    }
};

struct Layout {
    uint8_t channels, bitDepth;
};

class TiffEncode : public testing::TestWithParam<Layout> {};

TEST_P(TiffEncode, WritesUncompressedContiguousOneStripAndReadsBackExactly) {
    // Each layout is 37 x 23 with the parameter's channel count and depth. The block below checks
    // the file through libtiff alone.
    const auto [channels, bitDepth] = GetParam();
    const Image source = pattern(37, 23, channels, bitDepth);
    const Bytes file = encodeTiff(source);
    {
        // ctest runs the cases as parallel processes: each needs its own file.
        Readback back(file, "tags" + std::to_string(channels) + "x" + std::to_string(bitDepth));
        ASSERT_NE(back.tif, nullptr);
        EXPECT_EQ(back.u32(TIFFTAG_IMAGEWIDTH), 37u);
        EXPECT_EQ(back.u32(TIFFTAG_IMAGELENGTH), 23u);
        EXPECT_EQ(back.u16(TIFFTAG_COMPRESSION), COMPRESSION_NONE);
        EXPECT_EQ(back.u16(TIFFTAG_PLANARCONFIG), PLANARCONFIG_CONTIG);
        // A single strip holds all 23 rows, checked through RowsPerStrip and through the strip
        // count.
        EXPECT_EQ(back.u32(TIFFTAG_ROWSPERSTRIP), 23u);
        EXPECT_EQ(TIFFNumberOfStrips(back.tif), 1u);
        EXPECT_EQ(back.u16(TIFFTAG_BITSPERSAMPLE), bitDepth);
        EXPECT_EQ(back.u16(TIFFTAG_SAMPLESPERPIXEL), channels);
        EXPECT_EQ(back.u16(TIFFTAG_PHOTOMETRIC), channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        uint16_t count = 0;
        uint16_t* extra = nullptr;
        // count and extra point into libtiff's own storage, which is valid only while back is
        // open; that is why these checks stay inside this block.
        const bool hasExtra = TIFFGetField(back.tif, TIFFTAG_EXTRASAMPLES, &count, &extra) && count > 0;
        // Alpha is the single extra sample of grey+alpha and RGBA, written as unassociated, that
        // is, not premultiplied.
        EXPECT_EQ(hasExtra, channels == 2 || channels == 4);
        if (hasExtra) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
        }
    }
    // After libtiff's checks, our decoder must give back the exact channels, depth and samples.
    const auto decoded = decodeTiff(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->channels, channels);
    EXPECT_EQ(decoded->bitDepth, bitDepth);
    EXPECT_EQ(decoded->frames[0].data, source.frames[0].data);
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, TiffEncode,
                         testing::Values(Layout{1, 8}, Layout{2, 8}, Layout{3, 8}, Layout{4, 8},
                                         Layout{1, 16}, Layout{2, 16}, Layout{3, 16}, Layout{4, 16}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return std::to_string(info.param.channels) + "x" +
                                    std::to_string(info.param.bitDepth);
                         });

TEST(TiffEncode, ExpandsPalettesAndKeepsTheOrientation) {
    Image source = makeImage(5, 2, 4);
    // Two entries; the second has alpha 128.
    source.palette = std::vector<PaletteEntry>{{10, 20, 30, 255}, {200, 100, 0, 128}};
    source.frames[0].data = {0, 1, 0, 1, 1, 1, 0, 0, 0, 1};
    // 6 is carried through as a plain number; the test checks only that the decoder returns the
    // same value.
    source.orientation = 6;
    const auto decoded = decodeTiff(encodeTiff(source));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->hasPalette());
    EXPECT_EQ(decoded->channels, 4);
    EXPECT_EQ(decoded->orientation, 6);
    // Each of the 10 pixels must decode to the RGBA of the palette entry its index selected.
    for (uint32_t i = 0; i < 10; ++i) {
        const PaletteEntry& e = (*source.palette)[source.frames[0].data[i]];
        const uint8_t* p = decoded->frames[0].data.data() + i * 4;
        EXPECT_EQ((PaletteEntry{p[0], p[1], p[2], p[3]}), e) << i;
    }
}

void setLayout(TIFF* tif, uint32_t w, uint32_t h, uint16_t samples, uint16_t bits, uint16_t photometric,
               uint16_t planar, uint16_t compression) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
}

// Writes `source` row by row in strips of 4 rows, or in tiles of `tileSide` (a multiple of 16), either
// contiguous or plane by plane.
Bytes layoutFile(const std::string& name, const Image& source, uint16_t photometric, uint16_t planar,
                 uint16_t compression, uint32_t tileSide = 0, uint16_t extra = EXTRASAMPLE_UNASSALPHA) {
    // Bytes per sample and per pixel; for 16-bit RGB these are 2 and 6.
    const size_t bytes = source.bitDepth / 8, pixelBytes = source.channels * bytes;
    const uint16_t planes = planar == PLANARCONFIG_SEPARATE ? source.channels : 1;
    // Bytes per pixel within one plane: the whole pixel when contiguous, one sample when planes
    // are separate. A 16-bit RGB row is thus 6 * width or 2 * width bytes.
    const size_t inPixel = planes == 1 ? pixelBytes : bytes;
    // Pixels [x0, x0 + w) of row y, plane `plane`, into `out`; outside the picture stays zero.
    auto gather = [&](uint8_t* out, uint32_t x0, uint32_t y, uint32_t w, uint16_t plane) {
        // Stops at the right and bottom edges. Rows and tiles are zero-filled vectors, so tile
        // padding past the picture stays zero.
        for (uint32_t x = x0; x < x0 + w && x < source.width && y < source.height; ++x) {
            const uint8_t* in = source.frames[0].data.data() + (size_t(y) * source.width + x) * pixelBytes;
            if (planes == 1)
                std::memcpy(out + (x - x0) * pixelBytes, in, pixelBytes);
            else
                std::memcpy(out + (x - x0) * bytes, in + plane * bytes, bytes);
        }
    };
    return writeWithLibtiff(
        name,
        [&](TIFF* tif) {
            setLayout(tif, source.width, source.height, source.channels, source.bitDepth, photometric, planar,
                      compression);
            if (tileSide) {
                TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSide);
                TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSide);
            } else {
                TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
            }
            if (source.channels == 2 || source.channels == 4)
                TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        },
        [&](TIFF* tif) {
            // Separate planes are written one after another, every row or tile of plane 0 before
            // plane 1, with plane passed as libtiff's sample index.
            for (uint16_t plane = 0; plane < planes; ++plane) {
                if (!tileSide) {
                    std::vector<uint8_t> row(source.width * inPixel);
                    for (uint32_t y = 0; y < source.height; ++y) {
                        gather(row.data(), 0, y, source.width, plane);
                        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, plane), 1);
                    }
                    // The strip layout is done for this plane, so the tile loop below is skipped.
                    continue;
                }
                // Tiles step by tileSide, and the last ones run past the picture: 37 x 21 in
                // 16-pixel tiles makes 3 by 2 tiles.
                for (uint32_t ty = 0; ty < source.height; ty += tileSide)
                    for (uint32_t tx = 0; tx < source.width; tx += tileSide) {
                        std::vector<uint8_t> tile(size_t(tileSide) * tileSide * inPixel);
                        // Row r of the tile starts r * tileSide * inPixel bytes in.
                        for (uint32_t r = 0; r < tileSide; ++r)
                            gather(tile.data() + r * tileSide * inPixel, tx, ty + r, tileSide, plane);
                        // TIFFWriteTile returns the number of bytes written, or -1 on failure.
                        ASSERT_GT(TIFFWriteTile(tif, tile.data(), tx, ty, 0, plane), 0);
                    }
            }
        });
}

TEST(TiffDecode, ReadsStripedAndTiledLayoutsSampleForSample) {
    struct Case {
        const char* name;
        uint8_t channels, bitDepth;
        uint16_t planar, compression;
        uint32_t tileSide;
    };
    const Case cases[] = {
        {"stripsRgb16", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0},
        {"stripsGreyAlpha8", 2, 8, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0},
        {"planarRgb16", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, 0},
        {"planarRgba8", 4, 8, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, 0},
        {"deflateRgb8", 3, 8, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 0},
        {"lzwGrey16", 1, 16, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 0},
        {"packbitsGreyAlpha8", 2, 8, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS, 0},
        {"tiledRgba16", 4, 16, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 16},
        {"tiledPlanarRgb16", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_ADOBE_DEFLATE, 16},
        {"tiledGrey8", 1, 8, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 32},
    };
    for (const Case& c : cases) {
        // 37 x 21 gives 6 strips of 4 rows with a short last strip, and partial tiles at the right
        // and bottom edges.
        const Image source = pattern(37, 21, c.channels, c.bitDepth);
        const Bytes file =
            layoutFile(c.name, source, c.channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB, c.planar,
                       c.compression, c.tileSide);
        const auto decoded = decodeTiff(file);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->channels, c.channels) << c.name;
        EXPECT_EQ(decoded->bitDepth, c.bitDepth) << c.name;
        EXPECT_EQ(decoded->frames[0].data, source.frames[0].data) << c.name;
    }
}

TEST(TiffDecode, UndoesAssociatedAlpha) {
    Image premultiplied = makeImage(2, 1, 4);
    // The first pixel is premultiplied with alpha 200; the second is opaque.
    premultiplied.frames[0].data = {100, 50, 0, 200, 10, 20, 30, 255};
    const Bytes file = layoutFile("assoc", premultiplied, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG,
                                  COMPRESSION_NONE, 0, EXTRASAMPLE_ASSOCALPHA);
    const auto decoded = decodeTiff(file);
    ASSERT_TRUE(decoded);
    // The decoder divides by alpha and rounds. 100 * 255 / 200 = 127.5 becomes 128 and 50 * 255 /
    // 200 = 63.75 becomes 64. 0 stays 0, and the opaque pixel is unchanged.
    EXPECT_EQ(decoded->frames[0].data, (std::vector<uint8_t>{128, 64, 0, 200, 10, 20, 30, 255}));
}

TEST(TiffDecode, ReadsOtherLayoutsThroughTheRgbaReader) {
    // A 4-bit palette picture in 16 x 16 tiles and a 1-bit min-is-white picture.
    const Bytes palette = writeWithLibtiff(
        "palette",
        [](TIFF* tif) {
            setLayout(tif, 20, 10, 1, 4, PHOTOMETRIC_PALETTE, PLANARCONFIG_CONTIG, COMPRESSION_NONE);
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
            // A 16-entry colour map for 4-bit indices with 16-bit values. Entry i has red i * 17 *
            // 257, green (15 - i) * 17 * 257 and no blue, so the 8-bit results are i * 17 and (15
            // - i) * 17.
            std::vector<uint16_t> r(16), g(16), b(16);
            for (int i = 0; i < 16; ++i)
                r[i] = uint16_t(i * 17 * 257), g[i] = uint16_t((15 - i) * 17 * 257), b[i] = 0;
            TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        },
        [](TIFF* tif) {
            std::vector<uint8_t> tile(16 * 16 / 2);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; x += 2) tile[y * 8 + x / 2] = uint8_t((x % 16) << 4 | ((x + 1) % 16));
            // 20 x 10 needs two tiles side by side in a single row of tiles; both tiles get the
            // same data.
            for (uint32_t tx = 0; tx < 20; tx += 16)
                for (uint32_t ty = 0; ty < 10; ty += 16)
                    ASSERT_GT(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
        });
    const auto decodedPalette = decodeTiff(palette);
    ASSERT_TRUE(decodedPalette);
    EXPECT_EQ(decodedPalette->channels, 3);
    EXPECT_EQ(decodedPalette->width, 20u);
    // Pixel (3, 5) has index 3, giving red 3 * 17 and green (15 - 3) * 17.
    EXPECT_EQ(sampleAt(*decodedPalette, 3, 5, 0), 3 * 17);
    EXPECT_EQ(sampleAt(*decodedPalette, 3, 5, 1), 12 * 17);
    // x = 18 is column 2 of the second tile, so its index is 2.
    EXPECT_EQ(sampleAt(*decodedPalette, 18, 9, 0), 2 * 17);

    const Bytes bilevel = writeWithLibtiff(
        "bilevel",
        [](TIFF* tif) {
            setLayout(tif, 8, 2, 1, 1, PHOTOMETRIC_MINISWHITE, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4);
        },
        [](TIFF* tif) {
            // Two 8-pixel rows of 1-bit samples, most significant bit first: row 0 sets the left
            // four bits and row 1 the right four.
            uint8_t rows[2] = {0xf0, 0x0f};
            for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFWriteScanline(tif, &rows[y], y, 0), 1);
        });
    const auto decodedBilevel = decodeTiff(bilevel);
    ASSERT_TRUE(decodedBilevel);
    EXPECT_EQ(decodedBilevel->channels, 1);
    // Min-is-white maps set bits to 0 and clear bits to 255, so row 0 reads four 0s then four
    // 255s, and row 1 the reverse.
    EXPECT_EQ(decodedBilevel->frames[0].data,
              (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0}));
}

// A little-endian header with one IFD of (tag, type, value) entries, each value in its field.
Bytes handMadeTiff(std::initializer_list<std::array<uint32_t, 3>> entries) {
    // 'I', 'I' and 42 mark a little-endian TIFF. The next four bytes put the directory at offset
    // 8, where its entry count follows in two bytes.
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0, uint8_t(entries.size()), 0};
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    for (const auto& [tag, type, value] : entries) {
        // Each 12-byte entry holds tag and type in two bytes each, a count of 1, then the value in
        // the four-byte field.
        put(tag, 2), put(type, 2), put(1, 4);
        put(value, 4);
    }
    // A next-directory offset of 0 ends the chain.
    put(0, 4);
    // 64 filler bytes follow the directory for offsets to point into.
    b.resize(b.size() + 64, 0x55);
    return b;
}

TEST(TiffDecode, RefusesAHugeClaimedSizeAsTooLarge) {
    // The entries are well formed but claim a picture far beyond what the decoder accepts, which
    // must raise TooLarge rather than Damaged.
    const Bytes file = handMadeTiff({{256, 4, 100000},
                                     {257, 4, 100000},
                                     {258, 3, 8},
                                     {259, 3, 1},
                                     {262, 3, 1},
                                     {273, 4, 8},
                                     {277, 3, 1},
                                     {278, 4, 100000},
                                     {279, 4, 64}});
    imaging::test::expectImageError(ErrorCode::TooLarge, [&] { decodeTiff(file); });
}

TEST(TiffDecode, GivesNothingForOtherFormatsAndRaisesForDamage) {
    // Inputs that are not TIFF at all give an empty result instead of an error: an empty buffer, a
    // PNG signature and a header cut to three bytes.
    for (const Bytes& other :
         {Bytes{}, Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, Bytes{'I', 'I', 42}})
        EXPECT_FALSE(decodeTiff(other));

    const Bytes good = encodeTiff(pattern(30, 20, 3));
    // A valid header whose directory offset lies past the end of the 8-byte file.
    const Bytes noDirectory = {'I', 'I', 42, 0, 0xff, 0xff, 0, 0};
    // 30 x 20 RGB carries 1800 bytes of samples, so the first 900 bytes of the file cannot hold
    // them all.
    const Bytes cutData(good.begin(), good.begin() + 900);
    // Its strip offset of 4000 lies beyond the 186 bytes handMadeTiff produces for nine entries: a
    // 10-byte header, 9 * 12, 4 and 64.
    const Bytes stripPastEnd = handMadeTiff({{256, 4, 16},
                                             {257, 4, 16},
                                             {258, 3, 8},
                                             {259, 3, 1},
                                             {262, 3, 1},
                                             {273, 4, 4000},
                                             {277, 3, 1},
                                             {278, 4, 16},
                                             {279, 4, 256}});
    // 8000 x 8000 claimed from 64 bytes of data, uncompressed and deflated.
    const Bytes shortRaw = handMadeTiff({{256, 4, 8000},
                                         {257, 4, 8000},
                                         {258, 3, 8},
                                         {259, 3, 1},
                                         {262, 3, 1},
                                         {273, 4, 128},
                                         {277, 3, 1},
                                         {278, 4, 8000},
                                         {279, 4, 64}});
    const Bytes shortDeflate = handMadeTiff({{256, 4, 8000},
                                             {257, 4, 8000},
                                             {258, 3, 8},
                                             {259, 3, 8},
                                             {262, 3, 1},
                                             {273, 4, 128},
                                             {277, 3, 1},
                                             {278, 4, 8000},
                                             {279, 4, 64}});
    // Every one of these must raise Damaged; the trace tells them apart by size.
    for (const Bytes& damaged : {noDirectory, cutData, stripPastEnd, shortRaw, shortDeflate}) {
        SCOPED_TRACE(testing::Message() << damaged.size() << " bytes");
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodeTiff(damaged); });
    }
}

TEST(TiffCorpus, EveryFileEndsInAPictureNothingOrAnError) {
    int pictures = 0;
    for (const char* folder : {"tiff/libtiff", "tiff/pillow"}) {
        // Every file in both folders is tried, whatever its content.
        for (const auto& entry : fs::directory_iterator(fs::path(MORPH_CORPUS_DIR) / folder)) {
            const Bytes bytes = readFile(entry.path());
            // Any exception other than ImageError escapes and fails the test.
            try {
                if (const auto image = decodeTiff(bytes)) {
                    ++pictures;
                    // A returned picture must carry exactly the number of bytes its geometry calls
                    // for.
                    EXPECT_EQ(image->frames[0].data.size(), image->frameBytes()) << entry.path();
                }
            } catch (const ImageError&) {
            }
        }
    }
    // Makes sure the folders were found and read; an empty or missing corpus would otherwise pass.
    EXPECT_GT(pictures, 50);
}

TEST(TiffCorpus, KnownFilesDecodeToTheirLayout) {
    struct Case {
        const char* file;
        uint32_t side;
        uint8_t channels, bitDepth;
    };
    const Case cases[] = {{"rgb-3c-8b.tiff", 157, 3, 8},        {"rgb-3c-16b.tiff", 157, 3, 16},
                          {"minisblack-1c-8b.tiff", 157, 1, 8}, {"minisblack-2c-8b-alpha.tiff", 64, 2, 8},
                          {"palette-1c-8b.tiff", 157, 3, 8},    {"miniswhite-1c-1b.tiff", 157, 1, 8}};
    for (const Case& c : cases) {
        // Only the width is compared with side. The palette file decodes to 3-channel RGB and the
        // 1-bit file to 8-bit grey, as the table expects.
        const auto image = decodeTiff(readFile(fs::path(MORPH_CORPUS_DIR) / "tiff/libtiff" / c.file));
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(image->width, c.side) << c.file;
        EXPECT_EQ(image->channels, c.channels) << c.file;
        EXPECT_EQ(image->bitDepth, c.bitDepth) << c.file;
    }
}

}  // namespace
}  // namespace imaging
