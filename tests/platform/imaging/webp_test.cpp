/*
 * Tests decodeWebP on files assembled byte by byte. put, chunk, riff and vp8x write the RIFF
 * container, and losslessChunks borrows libwebp's lossless encoder for frame data. animation
 * combines these into a VP8X, ANIM and ANMF file of solid frames. The decoder must keep lossless
 * pixels exactly, composite animation frames into full-canvas RGBA, return nothing for other
 * formats, and raise typed errors for damaged files and oversized canvases. Two corpus tests run
 * it over the conformance streams, comparing MD5 digests of the decoded RGBA.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include "fixtures.h"
#include "fixtures_synthetic.h"
#include "imaging/codecs.h"
#include "imaging/error.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using synthetic::pattern;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put(Bytes& b, uint32_t value, int bytes) {
    // Writes the low `bytes` bytes of value, least significant first.
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(value >> (8 * i)));
}

Bytes chunk(const char* fourcc, const Bytes& payload) {
    Bytes b(fourcc, fourcc + 4);
    put(b, uint32_t(payload.size()), 4);
    b.insert(b.end(), payload.begin(), payload.end());
    // An odd payload gets one zero pad byte, which the size field does not count.
    if (payload.size() % 2) b.push_back(0);
    return b;
}

Bytes riff(const Bytes& chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size covers the "WEBP" tag as well as the chunks, hence the extra 4.
    put(b, uint32_t(chunks.size() + 4), 4);
    b.insert(b.end(), {'W', 'E', 'B', 'P'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes vp8x(uint8_t flags, uint32_t width, uint32_t height) {
    Bytes p = {flags, 0, 0, 0};
    // VP8X stores the canvas size minus one in 24-bit fields, after a flags byte and three
    // reserved bytes.
    put(p, width - 1, 3);
    put(p, height - 1, 3);
    return chunk("VP8X", p);
}

// A lossless still of `rgba` (w x h), as the chunks after the RIFF header.
Bytes losslessChunks(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), int(w), int(h), int(w * 4), &out);
    Bytes file(out, out + size);
    WebPFree(out);
    // Drops libwebp's 12-byte RIFF header so the chunks can be wrapped again, placed after VP8X or
    // nested inside ANMF.
    return Bytes(file.begin() + 12, file.end());
}

std::vector<uint8_t> solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < w * h; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    return pixels;
}

struct AnimFrame {
    uint32_t x, y, w, h, durationMs;
    bool blend;
    std::array<uint8_t, 4> color;
};

Bytes animation(uint32_t width, uint32_t height, uint16_t loops, const std::vector<AnimFrame>& frames) {
    // Flags 0x02 and 0x10 are the animation and alpha bits of VP8X.
    Bytes chunks = vp8x(0x02 | 0x10, width, height);
    // ANIM starts with a four-byte background colour, here zero, before the 16-bit loop count.
    Bytes anim = {0, 0, 0, 0};
    put(anim, loops, 2);
    const Bytes animChunk = chunk("ANIM", anim);
    chunks.insert(chunks.end(), animChunk.begin(), animChunk.end());
    for (const AnimFrame& f : frames) {
        Bytes p;
        // ANMF stores the offsets halved, so frame x and y must be even. They are followed by the
        // frame size minus one and the duration, each in 24 bits.
        put(p, f.x / 2, 3), put(p, f.y / 2, 3), put(p, f.w - 1, 3), put(p, f.h - 1, 3),
            put(p, f.durationMs, 3);
        // 0x02 sets the do-not-blend bit, while 0x00 alpha-blends the frame over the canvas. The
        // dispose bit is left clear in both cases.
        p.push_back(f.blend ? 0x00 : 0x02);
        const Bytes data = losslessChunks(solid(f.w, f.h, f.color), f.w, f.h);
        p.insert(p.end(), data.begin(), data.end());
        const Bytes frame = chunk("ANMF", p);
        chunks.insert(chunks.end(), frame.begin(), frame.end());
    }
    return riff(chunks);
}

TEST(WebPDecode, StillLosslessKeepsEveryPixel) {
    // No fully transparent pixel: the encoder may change the colour under those.
    Image source = pattern(23, 17, 4);
    for (size_t i = 3; i < source.frames[0].data.size(); i += 4)
        source.frames[0].data[i] = std::max<uint8_t>(source.frames[0].data[i], 1);
    // The RGBA buffer is encoded by libwebp and given a plain RIFF header, so decodeWebP sees a
    // simple-format lossless still.
    const auto decoded = decodeWebP(riff(losslessChunks(source.frames[0].data, 23, 17)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->channels, 4);
    EXPECT_EQ(decoded->frames.size(), 1u);
    EXPECT_EQ(decoded->frames[0].data, source.frames[0].data);
}

TEST(WebPDecode, AnimationBecomesFullCanvasFramesWithTimingAndLoops) {
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    // The 8 x 6 canvas is first filled red. Then a 4 x 2 green frame is placed at (2, 2), covering
    // x 2 to 5 and y 2 to 3.
    const Bytes file = animation(
        8, 6, 3, {{0, 0, 8, 6, 100, false, {255, 0, 0, 255}}, {2, 2, 4, 2, 250, false, {0, 255, 0, 255}}});
    const auto decoded = decodeWebP(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 8u);
    EXPECT_EQ(decoded->height, 6u);
    EXPECT_EQ(decoded->channels, 4);
    EXPECT_EQ(decoded->loopCount, 3u);
    ASSERT_EQ(decoded->frames.size(), 2u);
    EXPECT_EQ(decoded->frames[0].durationMs, 100u);
    EXPECT_EQ(decoded->frames[1].durationMs, 250u);
    auto pixel = [&](size_t frame, uint32_t x, uint32_t y) {
        // Frames are full-canvas RGBA, so a pixel starts at byte (y * 8 + x) * 4.
        return decoded->frames[frame].data.data() + (y * 8 + x) * 4;
    };
    EXPECT_EQ(std::memcmp(pixel(0, 3, 3), red, 4), 0);
    EXPECT_EQ(std::memcmp(pixel(1, 0, 0), red, 4), 0);  // the first frame stays under the second
    EXPECT_EQ(std::memcmp(pixel(1, 3, 3), green, 4), 0);
    // (6, 3) lies outside the green frame and keeps the red from frame 0.
    EXPECT_EQ(std::memcmp(pixel(1, 6, 3), red, 4), 0);
}

// libwebp itself refuses canvases of 2^32 pixels or more, and stills whose canvas differs from their
// bitstream; an animation canvas below that but over the budget is ours to refuse.
TEST(WebPDecode, RefusesHugeCanvasesAsTooLarge) {
    Bytes animated = animation(4, 4, 0, {{0, 0, 4, 4, 10, false, {1, 2, 3, 255}}});
    // Canvas fields of the VP8X chunk: 24 bits each, at 12 + 8 + 4.
    for (int i = 0; i < 3; ++i) animated[24 + i] = animated[27 + i] = uint8_t((60000 - 1) >> (8 * i));
    imaging::test::expectImageError(ErrorCode::TooLarge, [&] { decodeWebP(animated); });

    const Bytes small = losslessChunks(solid(4, 4, {1, 2, 3, 255}), 4, 4);
    // The VP8X canvas of 100000 x 100000 disagrees with the 4 x 4 bitstream that follows. Only an
    // ImageError of some code is required.
    Bytes still = vp8x(0x10, 100000, 100000);
    still.insert(still.end(), small.begin(), small.end());
    EXPECT_THROW(decodeWebP(riff(still)), ImageError);
}

TEST(WebPDecode, GivesNothingForOtherFormatsAndRaisesForDamage) {
    const Bytes wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Empty input, a PNG signature and a RIFF WAVE header are not WebP, and must give an empty
    // result rather than an error.
    for (const Bytes& other : {Bytes{}, Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0}, wave})
        EXPECT_FALSE(decodeWebP(other));

    const Bytes good = riff(losslessChunks(pattern(40, 30, 4).frames[0].data, 40, 30));
    const Bytes anim = animation(
        8, 6, 0, {{0, 0, 8, 6, 100, false, {9, 9, 9, 255}}, {0, 0, 8, 6, 100, true, {1, 1, 1, 255}}});
    uint8_t* lossyOut = nullptr;
    const Image photo = pattern(64, 64, 3);
    // A lossy file at quality 80, so that damage is also checked on the lossy path.
    const size_t lossySize = WebPEncodeRGB(photo.frames[0].data.data(), 64, 64, 64 * 3, 80, &lossyOut);
    const Bytes lossy(lossyOut, lossyOut + lossySize);
    WebPFree(lossyOut);
    // A lossy header whose data is cut off right after the frame size, as small hostile files are.
    for (const Bytes& damaged :
         {Bytes(good.begin(), good.begin() + good.size() / 2), Bytes(good.begin(), good.begin() + 20),
          Bytes(anim.begin(), anim.end() - 10), Bytes(lossy.begin(), lossy.begin() + 40)}) {
        // The cuts are half a lossless file, its first 20 bytes, an animation missing its last 10
        // bytes, and the lossy file stopped at 40 bytes. Each must give ErrorCode::Damaged.
        SCOPED_TRACE(testing::Message() << damaged.size() << " bytes");
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodeWebP(damaged); });
    }
}

// The conformance streams come with the MD5 of their decoded RGBA as a PAM file.
TEST(WebPCorpus, DecodesTheConformanceStreamsToTheirReferenceDigests) {
    const fs::path folder = fs::path(MORPH_CORPUS_DIR) / "webp";
    std::ifstream list(folder / "libwebp_tests.md5");
    std::map<std::string, std::string> digests;
    for (std::string digest, name; list >> digest >> name;)
        if (name.size() > 4 && name.ends_with(".pam")) digests[name.substr(0, name.size() - 4)] = digest;
    // Requiring more than 50 digests stops a missing or misread list from passing with nothing
    // checked.
    ASSERT_GT(digests.size(), 50u);
    // Its out-of-range palette indices decode differently in the libwebp that made the digests.
    digests.erase("bad_palette_index.webp");

    for (const auto& [name, digest] : digests) {
        const auto image = decodeWebP(readFile(folder / name));
        ASSERT_TRUE(image) << name;
        std::ostringstream header;
        // Rebuilds the PAM file the digests were taken from: a P7 header with depth 4 and maxval
        // 255, followed by the RGBA pixels.
        header << "P7\nWIDTH " << image->width << "\nHEIGHT " << image->height
               << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        const std::string text = header.str();
        Bytes pam(text.begin(), text.end());
        // Only frame 0 is digested, reading one byte per sample.
        const Bytes& pixels = image->frames[0].data;
        for (size_t i = 0; i < pixels.size(); i += image->channels) {
            pam.insert(pam.end(), pixels.begin() + i, pixels.begin() + i + 3);
            // Pictures with three channels get an opaque alpha of 255.
            pam.push_back(image->channels == 4 ? pixels[i + 3] : 255);
        }
        EXPECT_EQ(synthetic::md5Hex(pam), digest) << name;
    }
}

// Each corpus file must decode to a picture whose frame 0 holds exactly frameBytes() bytes, give
// nothing, or raise ImageError. Any other exception escapes the try and fails the test.
TEST(WebPCorpus, EveryFileEndsInAPictureNothingOrAnError) {
    for (const auto& entry : fs::directory_iterator(fs::path(MORPH_CORPUS_DIR) / "webp")) {
        const Bytes bytes = readFile(entry.path());
        try {
            if (const auto image = decodeWebP(bytes)) {
                EXPECT_EQ(image->frames[0].data.size(), image->frameBytes()) << entry.path();
            }
        } catch (const ImageError&) {
        }
    }
}

}  // namespace
}  // namespace imaging
