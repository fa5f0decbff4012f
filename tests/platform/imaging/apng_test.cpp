/*
 * Checks the PNG decoder's APNG support by building animations chunk by chunk and by decoding a
 * corpus of test animations. makeApng turns FrameDescription values into a file with IHDR, acTL,
 * fcTL and IDAT or fdAT chunks. The tests then read decodePng's composited output frames pixel by
 * pixel, or compare frame counts, loop counts and delays. Broken inputs, either from the corpus or
 * made by rewriting one chunk field, must raise Damaged, and a small file that claims a huge
 * composited size must raise TooLarge.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/error.h"

using namespace imaging;
using namespace imaging::test;

namespace {

using Rgba = std::array<uint8_t, 4>;
// clear is transparent black, which is also what the canvas holds before anything is drawn, as the
// first-frame dispose previous case shows.
constexpr Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};

// The fields follow fcTL: x and y place the frame on the canvas. In the cases below, dispose 0, 1
// and 2 are none, background and previous, and blend 0 and 1 are source and over. The delay
// defaults to 1/10 s.
struct FrameDescription {
    uint32_t width, height, x = 0, y = 0;
    std::vector<Rgba> pixels;  // width * height
    uint8_t dispose = 0, blend = 0;
    uint16_t delayNum = 1, delayDen = 10;
};

// Builds PNG scanlines with filter type 0 (None) in front of each row, so the deflated stream
// needs no unfiltering; a 2 x 1 frame gives 1 + 2 * 4 = 9 bytes.
Bytes filteredRows(const FrameDescription& frame) {
    Bytes rows;
    for (uint32_t y = 0; y < frame.height; ++y) {
        rows.push_back(0);
        for (uint32_t x = 0; x < frame.width; ++x) {
            const Rgba& p = frame.pixels[y * frame.width + x];
            rows.insert(rows.end(), p.begin(), p.end());
        }
    }
    return rows;
}

// Writes the 26-byte fcTL body: sequence at 0, width at 4, height at 8, x at 12, y at 16, the
// delay numerator and denominator at 20 and 22, dispose at 24 and blend at 25. The hand-made
// breakages below patch these offsets.
Bytes fctl(uint32_t sequence, const FrameDescription& f) {
    Bytes data;
    for (uint32_t v : {sequence, f.width, f.height, f.x, f.y}) putBe32(data, v);
    putBe16(data, f.delayNum);
    putBe16(data, f.delayDen);
    data.push_back(f.dispose);
    data.push_back(f.blend);
    return pngChunk("fcTL", data);
}

// An RGBA 8-bit APNG. With `defaultImage`, the IDAT holds that picture and is not part of the
// animation; otherwise the first frame is the IDAT.
Bytes makeApng(uint32_t width, uint32_t height, const std::vector<FrameDescription>& frames,
               uint32_t plays = 0, const FrameDescription* defaultImage = nullptr) {
    Bytes ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    // Bit depth 8, colour type 6 (RGBA), then default compression and filter method and no
    // interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Bytes actl;
    putBe32(actl, uint32_t(frames.size()));
    // The play count, where 0 means forever.
    putBe32(actl, plays);
    std::vector<Bytes> chunks = {pngChunk("IHDR", ihdr), pngChunk("acTL", actl)};
    // fcTL and fdAT share one sequence counter, while IDAT takes no number. Two frames without a
    // default image give fcTL 0, IDAT, fcTL 1, fdAT 2.
    uint32_t sequence = 0;
    if (defaultImage) chunks.push_back(pngChunk("IDAT", zlibDeflate(filteredRows(*defaultImage))));
    for (size_t i = 0; i < frames.size(); ++i) {
        chunks.push_back(fctl(sequence++, frames[i]));
        const Bytes stream = zlibDeflate(filteredRows(frames[i]));
        // The first frame's data goes into IDAT only when no default image already took that
        // place.
        if (i == 0 && !defaultImage) {
            chunks.push_back(pngChunk("IDAT", stream));
            continue;
        }
        Bytes fdat;
        // An fdAT body is its sequence number followed by the zlib stream.
        putBe32(fdat, sequence++);
        fdat.insert(fdat.end(), stream.begin(), stream.end());
        chunks.push_back(pngChunk("fdAT", fdat));
    }
    chunks.push_back(pngChunk("IEND", {}));
    return pngFile(chunks);
}

FrameDescription solid(uint32_t width, uint32_t height, Rgba colour, uint32_t x = 0, uint32_t y = 0) {
    return {width, height, x, y, std::vector<Rgba>(size_t(width) * height, colour)};
}

// Reads each channel through sampleAt and narrows it to 8 bits, which is exact for the 8-bit
// images built here.
Rgba pixel(const Image& image, uint32_t frame, uint32_t x, uint32_t y) {
    Rgba p;
    for (uint32_t c = 0; c < 4; ++c) p[c] = uint8_t(sampleAt(image, frame, x, y, c));
    return p;
}

// Gives a printable form, so a mismatch shows the four values.
std::string show(Rgba p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

}  // namespace

// Dispose and blend operations on a 4 x 2 canvas: each case checks every pixel of every output frame.
TEST(Apng, DisposeAndBlendOperations) {
    // Over opaque red, the green channel becomes 255 * 128 / 255 = 128 and alpha stays 255; the
    // red channel is worked out below.
    const Rgba halfGreen{0, 255, 0, 128};
    // Half-transparent green over opaque red, non-premultiplied: (0*128 + 255*127) / 255 = 127.
    const Rgba greenOverRed{127, 128, 0, 255};
    struct Case {
        const char* name;
        std::vector<FrameDescription> frames;
        std::vector<std::vector<Rgba>> expected;  // per output frame, 8 pixels row by row
    };
    // Copies a frame with its dispose and blend ops replaced.
    auto with = [](FrameDescription f, uint8_t dispose, uint8_t blend) {
        f.dispose = dispose, f.blend = blend;
        return f;
    };
    const std::vector<Rgba> allRed(8, red);
    // There is one whole-canvas output frame per fcTL, taken before that frame's dispose op runs.
    // So in the background case the blue pixel shows in frame 1 and is cleared only in frame 2,
    // and in the first-frame previous case frame 0 is still all red.
    const Case cases[] = {
        {"blend over keeps what shows through",
         {solid(4, 2, red), with(solid(2, 1, halfGreen, 1, 1), 0, 1)},
         {allRed, {red, red, red, red, red, greenOverRed, greenOverRed, red}}},
        {"blend source replaces, transparency included",
         {solid(4, 2, red), with(solid(2, 1, clear, 2, 0), 0, 0)},
         {allRed, {red, red, clear, clear, red, red, red, red}}},
        {"blend over with a transparent frame changes nothing",
         {solid(4, 2, red), with(solid(4, 2, clear), 0, 1)},
         {allRed, allRed}},
        {"dispose none leaves the frame",
         {solid(4, 2, red), with(solid(1, 1, blue, 3, 1), 0, 0), solid(1, 1, green)},
         {allRed, {red, red, red, red, red, red, red, blue}, {green, red, red, red, red, red, red, blue}}},
        {"dispose background clears the frame's region",
         {solid(4, 2, red), with(solid(1, 1, blue, 3, 1), 1, 0), solid(1, 1, green)},
         {allRed, {red, red, red, red, red, red, red, blue}, {green, red, red, red, red, red, red, clear}}},
        {"dispose previous restores the region",
         {solid(4, 2, red), with(solid(2, 2, blue, 2, 0), 2, 0), with(solid(1, 1, green), 0, 1)},
         {allRed, {red, red, blue, blue, red, red, blue, blue}, {green, red, red, red, red, red, red, red}}},
        {"dispose previous on the first frame clears it",
         {with(solid(4, 2, red), 2, 0), with(solid(1, 1, green, 1, 0), 0, 1)},
         {allRed, {clear, green, clear, clear, clear, clear, clear, clear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No plays and no default image are passed, so each case's first frame is the IDAT.
        const std::optional<Image> image = decodePng(makeApng(4, 2, c.frames));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->channels, 4);
        ASSERT_EQ(image->frames.size(), c.expected.size());
        // Pixel i is checked at x = i % 4, y = i / 4, matching the row-by-row expected lists.
        for (size_t f = 0; f < c.expected.size(); ++f)
            for (uint32_t i = 0; i < 8; ++i)
                EXPECT_EQ(show(pixel(*image, uint32_t(f), i % 4, i / 4)), show(c.expected[f][i]))
                    << "frame " << f << " pixel " << i;
    }
}

// The blue default image must not appear anywhere. Frame 1 is frame 0's red with green at x 2 to
// 3, so compositing starts from the first fcTL frame, and the play count of 5 becomes loopCount.
TEST(Apng, DefaultImageOutsideTheAnimationIsNotAFrame) {
    const FrameDescription defaultImage = solid(4, 2, blue);
    const std::optional<Image> image =
        decodePng(makeApng(4, 2, {solid(4, 2, red), solid(2, 2, green, 2, 0)}, 5, &defaultImage));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames.size(), 2u);
    EXPECT_EQ(show(pixel(*image, 0, 0, 0)), show(red));
    EXPECT_EQ(show(pixel(*image, 1, 0, 0)), show(red));
    EXPECT_EQ(show(pixel(*image, 1, 3, 1)), show(green));
    EXPECT_EQ(image->loopCount, 5u);
}

// Durations round to the nearest millisecond: 1/3 s gives 333 and 2/3 s gives 667. 0/100 gives 0,
// and 65535/1 gives 65535000, which needs a 32-bit duration.
TEST(Apng, DelaysInMilliseconds) {
    const std::pair<std::pair<uint16_t, uint16_t>, uint32_t> cases[] = {
        {{1, 10}, 100}, {{0, 100}, 0}, {{50, 0}, 500} /* zero denominator: hundredths */,
        {{1, 3}, 333},  {{2, 3}, 667}, {{65535, 1}, 65535000},
    };
    // Every frame is a 1 x 1 red on a 1 x 1 canvas, so only the delays differ between frames.
    std::vector<FrameDescription> frames;
    for (const auto& [fraction, ms] : cases) {
        FrameDescription frame = solid(1, 1, red);
        frame.delayNum = fraction.first, frame.delayDen = fraction.second;
        frames.push_back(frame);
    }
    const std::optional<Image> image = decodePng(makeApng(1, 1, frames));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(image->frames[i].durationMs, cases[i].second) << i;
}

// Animations of the corpus that must decode, with their frame count, loop count and the colours of the
// last frame (the test pictures show green, or the named colours, when composited correctly).
TEST(Apng, CorpusAnimationsComposite) {
    struct Case {
        const char* file;
        size_t frames;
        uint32_t loops;
        std::set<uint32_t> lastColours;  // RGBA as 0xRRGGBBAA; empty: not checked
    } cases[] = {
        {"blend_op_over.png", 2, 1, {0x00ff00ff}},
        {"blend_op_over_near_transparent.png", 128, 1, {0x00ff00ff}},
        {"blend_op_source_solid.png", 2, 1, {0x00ff00ff}},
        {"blend_op_source_transparent.png", 2, 1, {0x00000000}},
        {"blend_op_source_near_transparent.png", 2, 1, {0x00ff0002}},
        {"dispose_op_none.png", 3, 1, {0x00ff00ff}},
        {"dispose_op_none_region.png", 3, 1, {0x00ff00ff}},
        {"dispose_op_background.png", 3, 1, {0x00000000}},
        {"dispose_op_background_final.png", 2, 1, {0x00ff00ff}},
        {"dispose_op_background_region.png", 3, 1, {0x00000000, 0x0000ffff}},
        {"dispose_op_previous.png", 3, 1, {0x00ff00ff}},
        {"dispose_op_previous_final.png", 2, 1, {0x00ff00ff}},
        {"dispose_op_previous_first.png", 2, 1, {0x00000000}},
        {"dispose_op_previous_frame.png", 3, 0, {0x00ff00ff, 0xff0000ff}},
        {"dispose_op_previous_region.png", 3, 1, {0x00ff00ff}},
        {"dispose_op_background_p_mode.png", 1, 0, {0xff0000ff}},
        {"mode_palette.png", 2, 1, {0x00ff00ff}},
        {"mode_palette_alpha.png", 2, 1, {0x00ff00ff}},
        {"mode_palette_1bit_alpha.png", 2, 1, {0x000080ff}},  // 50% blue over opaque black
        {"mode_16bit.png", 2, 1, {}},
        {"mode_grayscale.png", 2, 1, {}},
        {"mode_grayscale_alpha.png", 2, 1, {}},
        {"fctl_actl.png", 2, 1, {0x00ff00ff}},
        {"num_plays.png", 2, 0, {0x0000ffff}},
        {"num_plays_1.png", 2, 1, {0x0000ffff}},
        {"split_fdat.png", 1, 0, {0x00ff00ff}},
        {"split_fdat_zero_chunk.png", 1, 0, {0x00ff00ff}},
        {"single_frame_default.png", 1, 0, {0x00ff00ff}},
        // Not animations: acTL after the image data, or none at all; the still picture.
        {"chunk_actl_after_idat.png", 1, 0, {0x00ff00ff}},
        {"chunk_no_actl.png", 1, 0, {0x00ff00ff}},
        {"single_frame.png", 1, 0, {0x00ff00ff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<Image> image = decodePng(readFile(corpusPath("png/apng") / c.file));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->frames.size(), c.frames);
        EXPECT_EQ(image->loopCount, c.loops);
        if (c.lastColours.empty()) continue;
        const Bytes rgba = toRgba8(*image, uint32_t(image->frames.size() - 1));
        // The distinct values of the last output frame, packed as in lastColours; a set ignores
        // how many pixels have each value.
        std::set<uint32_t> colours;
        for (size_t i = 0; i < rgba.size(); i += 4)
            colours.insert(uint32_t(rgba[i]) << 24 | rgba[i + 1] << 16 | rgba[i + 2] << 8 | rgba[i + 3]);
        EXPECT_EQ(colours, c.lastColours);
    }
}

// Each list holds one duration in milliseconds per output frame, in order.
TEST(Apng, CorpusDelays) {
    const std::pair<const char*, std::vector<uint32_t>> cases[] = {
        {"delay.png", {500, 1000, 500, 1000}},       {"delay_round.png", {500, 1000}},
        {"delay_short_max.png", {500, 1000}},        {"delay_zero_denom.png", {500, 1000}},
        {"delay_zero_numer.png", {0, 0, 500, 1000}}, {"different_durations.png", {4000, 1000}},
    };
    for (const auto& [file, delays] : cases) {
        SCOPED_TRACE(file);
        const std::optional<Image> image = decodePng(readFile(corpusPath("png/apng") / file));
        ASSERT_TRUE(image);
        std::vector<uint32_t> actual;
        for (const Frame& frame : image->frames) actual.push_back(frame.durationMs);
        EXPECT_EQ(actual, delays);
    }
}

// Animation chunks that break the rules make the file damaged.
TEST(Apng, BrokenAnimationsRaise) {
    std::vector<std::string> files = {
        "chunk_multi_actl.png",
        "chunk_no_fctl.png",
        "chunk_no_fdat.png",
        "chunk_repeat_fctl.png",
        "sequence_fdat_fctl.png",
        "sequence_gap.png",
        "sequence_reorder.png",
        "sequence_reorder_chunk.png",
        "sequence_repeat.png",
        "sequence_repeat_chunk.png",
        "sequence_start.png",
        "syntax_num_frames_high.png",
        "syntax_num_frames_invalid.png",
        "syntax_num_frames_low.png",
        "syntax_num_frames_zero.png",
        "syntax_num_frames_zero_default.png",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Bytes bytes = readFile(corpusPath("png/apng") / file);
        // expectImageError checks that decoding raises an ImageError with exactly this code.
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodePng(bytes); });
    }
}

// Hand-made breakages the corpus lacks.
TEST(Apng, HandMadeBreakagesRaise) {
    // Builds a valid two-frame APNG, lets change edit the parsed chunks, then writes them out
    // again through pngChunk. Every CRC is recomputed, so only the edited field is wrong.
    auto brokenBy = [](auto change) {
        Bytes png = makeApng(4, 2, {solid(4, 2, red), solid(2, 2, green, 1, 0)});
        std::vector<PngChunk> chunks = readPngChunks(png);
        change(chunks);
        std::vector<Bytes> raw;
        for (const PngChunk& chunk : chunks) raw.push_back(pngChunk(chunk.type, chunk.data));
        return pngFile(raw);
    };
    // Returns the nth chunk of the given type, counting from 0, by reference so that edits land in
    // the vector; it throws if there are fewer such chunks.
    auto chunkOf = [](std::vector<PngChunk>& chunks, const char* type, int nth) -> PngChunk& {
        for (PngChunk& chunk : chunks)
            if (chunk.type == type && nth-- == 0) return chunk;
        throw std::runtime_error("no such chunk");
    };
    // The second frame is 2 x 2 at x 1, so setting x's low byte to 3 puts its right edge at 5 on a
    // 4-wide canvas. Byte 7 is the low byte of width. 3 is past the last dispose op (2) and 2 past
    // the last blend op (1). The first fcTL describes the IDAT, so width 3 leaves it short of the
    // 4 x 2 canvas. Ten fdAT bytes keep the sequence and 6 stream bytes, and 20 bytes are under
    // fcTL's 26.
    const std::pair<const char*, Bytes> cases[] = {
        {"frame past the right edge", brokenBy([&](auto& c) { chunkOf(c, "fcTL", 1).data[15] = 3; })},
        {"frame of zero width", brokenBy([&](auto& c) { chunkOf(c, "fcTL", 1).data[7] = 0; })},
        {"unknown dispose op", brokenBy([&](auto& c) { chunkOf(c, "fcTL", 1).data[24] = 3; })},
        {"unknown blend op", brokenBy([&](auto& c) { chunkOf(c, "fcTL", 1).data[25] = 2; })},
        {"default frame smaller than the canvas",
         brokenBy([&](auto& c) { chunkOf(c, "fcTL", 0).data[7] = 3; })},
        {"fdAT data damaged", brokenBy([&](auto& c) { chunkOf(c, "fdAT", 0).data.resize(10); })},
        {"fcTL too short", brokenBy([&](auto& c) { chunkOf(c, "fcTL", 1).data.resize(20); })},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodePng(bytes); });
    }
    // A bad CRC on an animation chunk (the rewrite above fixes CRCs, so damage one in place).
    Bytes png = makeApng(4, 2, {solid(4, 2, red), solid(2, 2, green, 1, 0)});
    // IEND is the last 12 bytes (length, type and CRC, with no data), so the byte before them ends
    // fdAT's CRC. Any ImageError code is accepted here.
    png[png.size() - 12 - 1] ^= 0x55;  // last byte of the fdAT's CRC, just before IEND
    EXPECT_THROW(decodePng(png), ImageError);
}

// The frame count is checked against the budget from the chunks, before any frame is decoded.
TEST(Apng, TooManyCompositedPixelsRefused) {
    // 20000 x 20000 canvas, 4 frames of 1 x 1: tiny file, 1.6 gigapixels composited.
    std::vector<FrameDescription> frames = {solid(1, 1, red), solid(1, 1, green), solid(1, 1, blue),
                                            solid(1, 1, red)};
    // A 1 x 1 default image fills the IDAT, so the file stays small. The refusal has to come from
    // the 4-frame count in acTL together with the canvas size in IHDR.
    FrameDescription tiny = solid(1, 1, red);
    Bytes png = makeApng(20000, 20000, frames, 0, &tiny);
    imaging::test::expectImageError(ErrorCode::TooLarge, [&] { decodePng(png); });
}
