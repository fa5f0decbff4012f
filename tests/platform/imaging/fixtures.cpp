/*
 * Shared helpers for the imaging tests. They build patterned and palette images and read or write
 * single samples in the frames' packed layout. They also flatten a frame to 8-bit RGBA for
 * comparison, and parse and assemble PNG chunks with zlib. Other helpers report peak memory, check
 * ImageError codes, and locate, list and name corpus files under MORPH_CORPUS_DIR. sampleAt and
 * setSample share sampleOffset, so every reader and writer here agrees on the layout: pixels in
 * row order, channels interleaved, and 16-bit samples in native byte order.
 */
#include "fixtures.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <zlib.h>

namespace imaging::test {

namespace {

uint32_t bytesPerSample(const Image& image) {
    // Palette pixels are one index byte each, whatever bitDepth says.
    return image.hasPalette() ? 1 : image.bitDepth / 8;
}

uint64_t sampleOffset(const Image& image, uint32_t x, uint32_t y, uint32_t channel) {
    // A palette image stores one sample per pixel even though channels counts the palette's colour
    // components.
    const uint64_t samples = image.hasPalette() ? 1 : image.channels;
    // For an RGB 16-bit image, the pixel at x=2, y=1 in a width-4 image has channel 1 at
    // ((1*4+2)*3+1)*2 = 38.
    return ((uint64_t(y) * image.width + x) * samples + channel) * bytesPerSample(image);
}

uint32_t readBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

Image patternImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth, uint32_t frames) {
    Image image = makeImage(width, height, channels, bitDepth, frames);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t c = 0; c < channels; ++c) {
                    // Odd multipliers keep neighbouring samples apart in both bytes of a 16-bit value.
                    uint32_t v = x * 37 + y * 101 + c * 59 + f * 83;
                    // At x=1, y=0, c=0, f=0, v is 37; at 16 bits it becomes 37*257 = 9509, so both
                    // bytes vary; at 8 bits it is kept mod 256, so x=7 gives 259 and 3.
                    v = bitDepth == 16 ? (v * 257 + c * 13) & 0xffff : v & 0xff;
                    setSample(image, f, x, y, c, uint16_t(v));
                }
    return image;
}

Image palettePatternImage(uint32_t width, uint32_t height, uint32_t paletteSize, bool withAlpha,
                          uint32_t frames) {
    // The frames are sized for one 8-bit index per pixel; channels is then set to 3 or 4 to
    // describe the palette entries.
    Image image = makeImage(width, height, 1, 8, frames);
    image.channels = withAlpha ? 4 : 3;
    std::vector<PaletteEntry> palette(paletteSize);
    for (uint32_t i = 0; i < paletteSize; ++i)
        palette[i] = {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 53),
                      uint8_t(withAlpha ? (i * 29) & 0xff : 255)};
    image.palette = palette;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                setSample(image, f, x, y, 0, uint16_t((x + y * 3 + f) % paletteSize));
    return image;
}

uint16_t sampleAt(const Image& image, uint32_t frame, uint32_t x, uint32_t y, uint32_t channel) {
    const uint8_t* p = image.frames.at(frame).data.data() + sampleOffset(image, x, y, channel);
    if (bytesPerSample(image) == 1) return *p;
    uint16_t v;
    // memcpy avoids an unaligned 16-bit read; setSample writes the same native order, so the two
    // round-trip.
    std::memcpy(&v, p, 2);
    return v;
}

void setSample(Image& image, uint32_t frame, uint32_t x, uint32_t y, uint32_t channel, uint16_t value) {
    uint8_t* p = image.frames.at(frame).data.data() + sampleOffset(image, x, y, channel);
    if (bytesPerSample(image) == 1)
        *p = uint8_t(value);
    else
        std::memcpy(p, &value, 2);
}

std::vector<uint8_t> toRgba8(const Image& image, uint32_t frame) {
    std::vector<uint8_t> out;
    out.reserve(size_t(image.width) * image.height * 4);
    auto to8 = [&](uint16_t v) {
        // Rounds 16-bit samples to the nearest 8-bit value: 65535 gives 255 and 32768 gives 128.
        // 8-bit samples pass through unchanged.
        return uint8_t(image.bitDepth == 16 ? (uint32_t(v) * 255 + 32767) / 65535 : v);
    };
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            // Starts opaque black, so RGB images keep alpha 255 and only four-channel images
            // overwrite it.
            uint8_t px[4] = {0, 0, 0, 255};
            if (image.hasPalette()) {
                // at() throws on an index outside the palette instead of reading past it.
                const PaletteEntry& e = image.palette->at(sampleAt(image, frame, x, y, 0));
                px[0] = e.r, px[1] = e.g, px[2] = e.b, px[3] = e.a;
            } else if (image.channels <= 2) {
                px[0] = px[1] = px[2] = to8(sampleAt(image, frame, x, y, 0));
                if (image.channels == 2) px[3] = to8(sampleAt(image, frame, x, y, 1));
            } else {
                for (uint32_t c = 0; c < image.channels; ++c) px[c] = to8(sampleAt(image, frame, x, y, c));
            }
            out.insert(out.end(), px, px + 4);
        }
    return out;
}

std::vector<uint32_t> visiblePixels(const Image& image, uint32_t frame) {
    const std::vector<uint8_t> rgba = toRgba8(image, frame);
    std::vector<uint32_t> pixels;
    pixels.reserve(rgba.size() / 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        pixels.push_back(rgba[i + 3] == 0 ? 0
                                          : uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 |
                                                uint32_t(rgba[i + 2]) << 8 | rgba[i + 3]);
    return pixels;
}

uint64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as kibibytes, as Linux reports it. The value is the peak for the whole
    // process, so it never falls between calls.
    return uint64_t(usage.ru_maxrss) * 1024;
}

// Returns the error message so callers can check its text. Returns an empty string after recording
// a failure when run throws nothing, and lets any other exception type pass through.
std::string expectImageError(ErrorCode code, const std::function<void()>& run) {
    try {
        run();
    } catch (const ImageError& e) {
        EXPECT_EQ(e.code(), code) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "raised no ImageError";
    return {};
}

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

void expectRefused(std::optional<Image> (*decode)(ByteView), const RefusedCase& c) {
    // Without an expected code, the decoder must refuse quietly by returning nothing.
    if (!c.error) {
        EXPECT_FALSE(decode(c.bytes));
        return;
    }
    expectImageError(*c.error, [&] { decode(c.bytes); });
}

std::vector<PngChunk> readPngChunks(ByteView png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0)
        throw std::runtime_error("no PNG signature");
    std::vector<PngChunk> chunks;
    size_t pos = 8;
    while (pos < png.size()) {
        // Each chunk needs 12 bytes beyond its data: a 4-byte length, a 4-byte type and a 4-byte
        // CRC.
        if (png.size() - pos < 12) throw std::runtime_error("chunk header cut short");
        const uint32_t length = readBe32(png.data() + pos);
        // Comparing against the remaining space, rather than adding length to pos, avoids overflow
        // when length is huge.
        if (length > png.size() - pos - 12) throw std::runtime_error("chunk data cut short");
        PngChunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(png.data() + pos + 4), 4);
        chunk.data.assign(png.begin() + pos + 8, png.begin() + pos + 8 + length);
        // The CRC covers the type and the data, length+4 bytes from the type field. A mismatch is
        // recorded in crcOk, not thrown, so tests can inspect corrupt files.
        const uint32_t crc = uint32_t(crc32(0, png.data() + pos + 4, length + 4));
        chunk.crcOk = crc == readBe32(png.data() + pos + 8 + length);
        chunks.push_back(std::move(chunk));
        // A 13-byte IHDR, for example, advances pos by 25.
        pos += 12 + size_t(length);
    }
    return chunks;
}

Bytes idatStream(ByteView png) {
    Bytes stream;
    for (const PngChunk& chunk : readPngChunks(png))
        if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    return stream;
}

void putBe32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void putBe16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

Bytes pngChunk(const std::string& type, ByteView data) {
    Bytes out;
    putBe32(out, uint32_t(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC starts at offset 4, skipping the length field, matching what readPngChunks checks.
    putBe32(out, uint32_t(crc32(0, out.data() + 4, uInt(data.size() + 4))));
    return out;
}

Bytes pngFile(const std::vector<Bytes>& chunks) {
    // Only the signature is added; callers must supply every chunk, including IEND.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

Bytes zlibInflate(ByteView stream, size_t expectedSize) {
    Bytes out(expectedSize + 1);  // one spare byte shows a stream that holds more than expected
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit failed");
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // A single Z_FINISH call must consume the whole stream. If the output holds more than
    // expectedSize, the spare byte fills or inflate stops short of Z_STREAM_END, and either way an
    // exception follows.
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = out.size() - z.avail_out;
    const uInt leftIn = z.avail_in;
    // The stream is released before any throw so no zlib state leaks.
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate failed: " + std::to_string(rc));
    if (leftIn != 0) throw std::runtime_error("data after the end of the zlib stream");
    if (produced != expectedSize) throw std::runtime_error("inflated " + std::to_string(produced) + " bytes");
    out.resize(produced);
    return out;
}

Bytes zlibDeflate(ByteView data, int level) {
    // compressBound guarantees room for the worst case, and compress2 then shrinks size to the
    // bytes actually written.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path corpusPath(const std::string& relative) {
    return std::filesystem::path(MORPH_CORPUS_DIR) / relative;
}

bool corpusRequired() {
    const char* value = std::getenv("MORPH_REQUIRE_CORPUS");
    // Any non-empty value other than "0" makes a missing corpus a failure rather than a skip.
    return value && *value && std::string(value) != "0";
}

std::vector<std::filesystem::path> corpusFiles(const std::string& relativeFolder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpusPath(relativeFolder)))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Sorting gives a fixed order, since directory iteration order is unspecified.
    std::sort(files.begin(), files.end());
    return files;
}

std::string corpusFolderTestName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    // googletest names allow only letters, digits and underscores, so png/pngsuite/primary becomes
    // png_pngsuite_primary.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

}  // namespace imaging::test
