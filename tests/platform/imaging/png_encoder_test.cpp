/*
 * Checks the PNG encoder from the outside. Each picture is encoded, the file is split into chunks
 * with the fixtures' reader and inflated, and the result is compared with what libdeflate and
 * libspng produce or read on their own. frameStreams rebuilds one zlib stream per frame so the
 * tests can look at the filter byte that opens each row. rowBytes gives the unfiltered row size
 * those checks need. Most tests end by decoding with decodePng and comparing through
 * expectSamePicture, which checks geometry, palette, pixels and, for animations, per-frame
 * durations.
 */
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <spng.h>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/error.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Unfiltered bytes per row. Palette pictures take one byte per pixel whatever their palette size;
// other pictures take channels times bytes per sample. For 33-pixel RGB at 16 bits that is 33 * 3
// * 2 = 198. Callers add 1 for the filter byte.
size_t rowBytes(const Image& image) {
    return size_t(image.width) * (image.hasPalette() ? 1 : image.channels * (image.bitDepth / 8));
}

// The zlib streams of every frame: IDAT for the first, the fdAT run (sequence numbers dropped) for the rest.
std::vector<Bytes> frameStreams(ByteView png) {
    std::vector<Bytes> streams;
    // True while the previous chunk was IDAT or fdAT. Any other chunk, such as the fcTL before
    // each later frame, ends the run, so the next data chunk opens a new stream.
    bool inRun = false;
    for (const PngChunk& chunk : readPngChunks(png)) {
        const bool data = chunk.type == "IDAT" || chunk.type == "fdAT";
        if (data && !inRun) streams.emplace_back();
        // Consecutive data chunks are concatenated. An fdAT body starts with a 4-byte sequence
        // number that is not part of the zlib stream.
        if (data)
            streams.back().insert(streams.back().end(), chunk.data.begin() + (chunk.type == "fdAT" ? 4 : 0),
                                  chunk.data.end());
        inRun = data;
    }
    return streams;
}

// Rows of noise over a gradient: compresses like a photograph, not like a flat test card.
Image noisyImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth) {
    Image image = makeImage(width, height, channels, bitDepth);
    // The fixed seed makes each call build the same picture, so encoded sizes are reproducible
    // from run to run.
    uint32_t state = 12345;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < channels; ++c) {
                state = state * 1664525u + 1013904223u;
                // The top 3 bits of the LCG state add 0 to 7 to a gradient that rises along x and
                // y and is offset by 40 per channel. At x = y = 0, channel 1 gets 40 to 47.
                const uint32_t v = (x + y + c * 40) + (state >> 29);
                // 16-bit pictures spread the same value over a wider range by multiplying it by
                // 97.
                setSample(image, 0, x, y, c, uint16_t(bitDepth == 16 ? v * 97 : v));
            }
    return image;
}

// Uniform noise: libdeflate stores it, so stripes end in stored blocks rather than Huffman ones.
Image randomImage(uint32_t width, uint32_t height, uint8_t channels) {
    Image image = makeImage(width, height, channels);
    uint32_t state = 99;
    // Fills the raw frame bytes directly rather than through setSample, taking the top byte of
    // each LCG step.
    for (uint8_t& byte : image.frames[0].data) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    return image;
}

void expectSamePicture(const Image& actual, const Image& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.channels, expected.channels);
    EXPECT_EQ(actual.bitDepth, expected.bitDepth);
    EXPECT_EQ(actual.palette, expected.palette);
    ASSERT_EQ(actual.frames.size(), expected.frames.size());
    for (size_t f = 0; f < expected.frames.size(); ++f) {
        EXPECT_TRUE(actual.frames[f].data == expected.frames[f].data) << "frame " << f;
        // Durations are compared only for animations, so a still image's duration does not have to
        // survive a round trip.
        if (expected.frames.size() > 1) {
            EXPECT_EQ(actual.frames[f].durationMs, expected.frames[f].durationMs);
        }
    }
}

// libspng on its own, as an outside reader: the still image in the file's own layout, 16-bit big-endian.
Bytes spngDecode(ByteView png, size_t expectedSize) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    // The caller sizes the buffer. spng_decode_image fails if it is smaller than the raw image.
    Bytes out(expectedSize);
    const int rc = spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RAW, 0);
    // The context is freed before rc is checked, so the throw below does not leak it.
    spng_ctx_free(ctx);
    if (rc != 0) throw std::runtime_error(spng_strerror(rc));
    return out;
}

}  // namespace

TEST(PngEncoder, RoundTripsEveryLayout) {
    struct Case {
        const char* name;
        Image image;
    };
    // Sizes mix odd widths, a single pixel and wide rows. The palette cases cover 2, 16 and 256
    // entries, one of them with alpha.
    const Case cases[] = {
        {"grey 8", patternImage(7, 3, 1, 8)},
        {"grey 16", patternImage(7, 3, 1, 16)},
        {"grey+alpha 8", patternImage(9, 5, 2, 8)},
        {"grey+alpha 16", patternImage(9, 5, 2, 16)},
        {"RGB 8", patternImage(33, 17, 3, 8)},
        {"RGB 16", patternImage(33, 17, 3, 16)},
        {"RGBA 8", patternImage(1, 1, 4, 8)},
        {"RGBA 16", patternImage(31, 2, 4, 16)},
        {"palette 2", palettePatternImage(5, 5, 2, false)},
        {"palette 16 alpha", palettePatternImage(13, 4, 16, true)},
        {"palette 256", palettePatternImage(64, 8, 256, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = encodePng(c.image);
        std::optional<Image> back = decodePng(png);
        ASSERT_TRUE(back);
        expectSamePicture(*back, c.image);
    }
}

// The chosen filter (Paeth, type 4, by default; Up, type 2) starts every row of every frame, in small,
// striped, 16-bit, palette and animated files, and the file decodes to the picture.
TEST(PngEncoder, TheChosenFilterOnEveryRow) {
    const Image cases[] = {patternImage(10, 10, 3), patternImage(3, 40, 2, 16),
                           palettePatternImage(17, 9, 7, true), patternImage(20, 6, 4, 8, 3),
                           noisyImage(1200, 1100, 4, 8)};
    // Each pair holds options and the filter-type byte expected at every row start. The second
    // pair also sets level 1.
    const std::pair<PngOptions, uint8_t> filters[] = {{PngOptions{}, 4}, {PngOptions{1, PngFilter::Up}, 2}};
    for (const auto& [options, type] : filters) {
        for (const Image& image : cases) {
            SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height) + ", filter " +
                         std::to_string(type));
            const Bytes png = encodePng(image, options);
            const std::vector<Bytes> streams = frameStreams(png);
            ASSERT_EQ(streams.size(), image.frames.size());
            // Each inflated row is one filter byte followed by rowBytes of data, so row y starts
            // at y * stride.
            const size_t stride = rowBytes(image) + 1;
            for (const Bytes& stream : streams) {
                // Each frame's stream is inflated to the filtered size of the whole picture, which
                // the row loop then reads.
                const Bytes filtered = zlibInflate(stream, stride * image.height);
                for (uint32_t y = 0; y < image.height; ++y)
                    ASSERT_EQ(filtered[y * stride], type) << "row " << y;
            }
            std::optional<Image> back = decodePng(png);
            ASSERT_TRUE(back);
            expectSamePicture(*back, image);
        }
    }
}

// A picture small enough for one stripe is exactly libdeflate's level-6 zlib stream of its filtered rows.
TEST(PngEncoder, DeflateLevelSix) {
    const Image image = noisyImage(300, 200, 3, 8);
    // 300 x 200 RGB is 901 * 200 = 180200 filtered bytes, which this test treats as one stripe.
    // The encoder's stream must therefore match one-shot libdeflate output byte for byte.
    const Bytes stream = idatStream(encodePng(image));
    const Bytes filtered = zlibInflate(stream, (rowBytes(image) + 1) * image.height);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    // Allocates the worst-case bound, then shrinks to the size libdeflate reports.
    Bytes expected(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    expected.resize(libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), expected.data(),
                                             expected.size()));
    libdeflate_free_compressor(compressor);
    EXPECT_TRUE(stream == expected);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0x9c);  // FLEVEL 2: the default level
}

// Large pictures are compressed in stripes joined into one stream that zlib, libdeflate and libspng
// read back to the same bytes, at the default level (libdeflate's stripes) and at levels 1 to 3 (zlib's).
TEST(PngEncoder, StripedStreamIsOneValidZlibStream) {
    // The cases vary channel count, 16-bit depth and very wide rows. The random picture makes
    // stripes end in stored blocks, as noted at randomImage.
    const Image cases[] = {noisyImage(1500, 1300, 4, 8), noisyImage(1001, 700, 3, 16),
                           noisyImage(4000, 900, 1, 8), randomImage(1200, 1000, 3)};
    // Each picture is paired with a level. Pointers into cases let several pairs share one image
    // without copying it.
    for (const auto& [image, level] : {std::pair{&cases[0], 6},
                                       {&cases[1], 6},
                                       {&cases[2], 6},
                                       {&cases[3], 6},
                                       {&cases[0], 1},
                                       {&cases[2], 1},
                                       {&cases[3], 1},
                                       {&cases[0], 2},
                                       {&cases[1], 3}}) {
        SCOPED_TRACE(std::to_string(image->width) + " x " + std::to_string(image->height) + ", level " +
                     std::to_string(level));
        const Bytes png = encodePng(*image, PngOptions{level});
        const Bytes stream = idatStream(png);
        // The header is expected to be 0x78 0x9c at every level tried, not only at the default.
        EXPECT_EQ(stream[0], 0x78);
        EXPECT_EQ(stream[1], 0x9c);
        const size_t filteredSize = (rowBytes(*image) + 1) * image->height;
        const Bytes filtered = zlibInflate(stream, filteredSize);  // also checks the Adler-32

        // A second, independent inflater must accept the joined stream and give exactly the
        // filtered size.
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        Bytes again(filteredSize);
        size_t produced = 0;
        EXPECT_EQ(libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(), again.data(),
                                             again.size(), &produced),
                  LIBDEFLATE_SUCCESS);
        libdeflate_free_decompressor(decompressor);
        EXPECT_EQ(produced, filteredSize);
        EXPECT_TRUE(again == filtered);

        Bytes stored = spngDecode(png, image->frameBytes());
        // Swapping each byte pair turns the file's big-endian samples into the order the source
        // frame holds them, so the two can be compared directly.
        if (image->bitDepth == 16)
            for (size_t i = 0; i < stored.size(); i += 2) std::swap(stored[i], stored[i + 1]);
        EXPECT_TRUE(stored == image->frames[0].data);
        expectSamePicture(*decodePng(png), *image);
    }
}

TEST(PngEncoder, SeveralFramesMakeAnAnimatedPng) {
    Image image = patternImage(12, 8, 4, 8, 3);
    image.frames[0].durationMs = 100;
    image.frames[1].durationMs = 0;
    image.frames[2].durationMs = 70000;  // over 16 bits of milliseconds
    image.loopCount = 3;
    const Bytes png = encodePng(image);

    // Every chunk's CRC must be valid. The order must follow the APNG layout: acTL before the
    // first image data, an fcTL ahead of each frame, IDAT for the first frame and fdAT for the
    // others.
    std::vector<std::string> types;
    for (const PngChunk& chunk : readPngChunks(png)) {
        types.push_back(chunk.type);
        EXPECT_TRUE(chunk.crcOk) << chunk.type;
    }
    const std::vector<std::string> expected = {"IHDR", "acTL", "fcTL", "IDAT", "fcTL",
                                               "fdAT", "fcTL", "fdAT", "IEND"};
    EXPECT_EQ(types, expected);

    // The round trip must restore all three durations, including 0 and 70000, and the loop count.
    const std::optional<Image> back = decodePng(png);
    ASSERT_TRUE(back);
    expectSamePicture(*back, image);
    EXPECT_EQ(back->loopCount, 3u);
    // A reader that ignores the animation shows the first frame.
    EXPECT_TRUE(spngDecode(png, image.frameBytes()) == image.frames[0].data);
}

TEST(PngEncoder, RefusesPicturesItCannotWrite) {
    // Builds a 4 x 4 RGB picture, whose frame holds 48 bytes, and resizes its data. 47 is one byte
    // short and 49 one byte over.
    auto withFrameSize = [](size_t size) {
        Image image = patternImage(4, 4, 3);
        image.frames[0].data.resize(size);
        return image;
    };
    // Resizes a 2-colour palette and writes the given index into byte 5 of the frame, so one pixel
    // can point past the end of the palette.
    auto withPalette = [](size_t entries, uint8_t index) {
        Image image = palettePatternImage(4, 4, 2, false);
        image.palette->resize(entries);
        image.frames[0].data[5] = index;
        return image;
    };
    Image noFrames = patternImage(2, 2, 3);
    noFrames.frames.clear();
    Image fiveChannels = patternImage(2, 2, 4);
    fiveChannels.channels = 5;
    // Only the height and one empty frame are set; every other member stays as Image
    // default-constructs it.
    Image zeroWidth;
    zeroWidth.height = 3;
    zeroWidth.frames.resize(1);
    const std::pair<const char*, Image> cases[] = {
        {"short frame", withFrameSize(47)},
        {"long frame", withFrameSize(49)},
        {"no frames", noFrames},
        {"five channels", fiveChannels},
        {"zero width", zeroWidth},
        {"index past palette", withPalette(2, 2)},
        {"empty palette", withPalette(0, 0)},
        {"palette over 256", withPalette(257, 0)},
    };
    for (const auto& [name, image] : cases) {
        SCOPED_TRACE(name);
        // The lambda captures by reference and discards the encoded bytes; only the failure and
        // its code matter.
        imaging::test::expectImageError(ErrorCode::Invalid, [&] { encodePng(image); });
    }
}
