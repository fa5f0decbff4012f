#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/image.h"

// Helpers shared by the imaging tests: pictures made in the test, PNG chunk access, zlib, corpus files.
namespace imaging::test {

// A picture whose every sample depends on frame, x, y and channel, so swapped channels, rows, columns
// or frames show up as differences. 16-bit samples use the high byte too.
Image patternImage(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth = 8,
                   uint32_t frames = 1);

// A palette picture of `paletteSize` entries (channels 3, or 4 with varying alpha) whose indices
// follow a pattern that uses every entry.
Image palettePatternImage(uint32_t width, uint32_t height, uint32_t paletteSize, bool withAlpha,
                          uint32_t frames = 1);

// One sample (a palette index for palette pictures); 16-bit samples in native order.
uint16_t sampleAt(const Image& image, uint32_t frame, uint32_t x, uint32_t y, uint32_t channel);
void setSample(Image& image, uint32_t frame, uint32_t x, uint32_t y, uint32_t channel, uint16_t value);

// The frame as 8-bit RGBA, expanded independently of the library's own conversions: palette entries
// looked up, grey copied to R, G and B, missing alpha opaque, 16-bit samples reduced by rounding.
std::vector<uint8_t> toRgba8(const Image& image, uint32_t frame = 0);
// The frame's pixels (from toRgba8) as 0xRRGGBBAA, every fully transparent pixel written as 0.
std::vector<uint32_t> visiblePixels(const Image& image, uint32_t frame = 0);

// The most resident memory this process has held so far.
uint64_t peakResidentBytes();

// Runs `run` and expects it to raise ImageError with `code`. Gives the error's text for further
// checks, or nothing when `run` raised no ImageError.
std::string expectImageError(ErrorCode code, const std::function<void()>& run);

// A file a decoder must refuse: nothing when `error` is empty (not its format), else that error.
struct RefusedCase {
    const char* name;
    Bytes bytes;
    std::optional<ErrorCode> error;
};
void PrintTo(const RefusedCase& c, std::ostream* os);
// Expects `decode` to refuse the case's bytes as the case says.
void expectRefused(std::optional<Image> (*decode)(ByteView), const RefusedCase& c);

// One chunk of a PNG file.
struct PngChunk {
    std::string type;
    Bytes data;
    bool crcOk = false;
};
// Every chunk after the signature; throws std::runtime_error when the file is cut short or lacks the
// signature.
std::vector<PngChunk> readPngChunks(ByteView png);
// The concatenated IDAT payloads.
Bytes idatStream(ByteView png);
// A chunk with its length and CRC, and a PNG file made of the signature and the given chunks.
Bytes pngChunk(const std::string& type, ByteView data);
Bytes pngFile(const std::vector<Bytes>& chunks);
// Big-endian field writers for building chunk payloads.
void putBe32(Bytes& out, uint32_t value);
void putBe16(Bytes& out, uint16_t value);

// zlib streams: inflate throws std::runtime_error on any error, including trailing or missing data.
Bytes zlibInflate(ByteView stream, size_t expectedSize);
Bytes zlibDeflate(ByteView data, int level = 6);

Bytes readFile(const std::filesystem::path& path);
// A path inside the shared corpora; every file below a corpus folder, sorted.
std::filesystem::path corpusPath(const std::string& relative);
std::vector<std::filesystem::path> corpusFiles(const std::string& relativeFolder);
// Whether a missing corpus folder fails a test instead of skipping it: MORPH_REQUIRE_CORPUS=1 in the
// environment (CI sets it, so a checkout without the corpora cannot pass there unnoticed).
bool corpusRequired();

// The corpus folders whose every file each decoder and each worker must survive.
inline constexpr const char* survivalCorpusFolders[] = {"png/pngsuite", "png/apng",    "bmp", "gif", "ico",
                                                        "tiff/libtiff", "tiff/pillow", "webp"};
// The name of a test over one corpus folder: "png/apng" becomes "png_apng".
std::string corpusFolderTestName(const testing::TestParamInfo<const char*>& info);

}  // namespace imaging::test
