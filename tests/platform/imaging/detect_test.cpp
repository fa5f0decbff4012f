/*
 * Checks that detectFormat recognises each supported format from its leading bytes and refuses
 * near-misses. One test feeds hand-built byte strings, each paired with the expected format or
 * nullopt. The other runs real corpus files through it, grouped by the format their folder holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "imaging/codecs.h"

using namespace imaging;

namespace {

// Copies every character, including embedded NULs, so a std::string built with the s suffix keeps
// its full length.
Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A BMP file header followed by an info header of the given size.
Bytes bmpHeader(uint32_t infoSize) {
    // The result is 26 bytes: the 14-byte file header, then a 4-byte little-endian info-header
    // size at offset 14, and zeros elsewhere; for 40 only b[14] is nonzero.
    Bytes b = bytes("BM");
    b.resize(26, 0);
    for (int i = 0; i < 4; ++i) b[14 + i] = uint8_t(infoSize >> (8 * i));
    return b;
}

}  // namespace

TEST(DetectFormat, Signatures) {
    using std::string_literals::operator""s;
    // The s suffix is needed wherever a literal holds a NUL byte, since a plain char pointer would
    // end the string there; literals without NULs such as GIF89a can go without it.
    const std::pair<const char*, std::pair<Bytes, std::optional<Format>>> cases[] = {
        {"PNG", {bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s), Format::Png}},
        {"PNG signature cut short", {bytes("\x89PNG\r\n\x1a"s), std::nullopt}},
        {"JPEG JFIF", {bytes("\xff\xd8\xff\xe0\0\x10JFIF"s), Format::Jpeg}},
        {"JPEG EXIF", {bytes("\xff\xd8\xff\xe1"s), Format::Jpeg}},
        {"JPEG without a marker after SOI", {bytes("\xff\xd8\x00"s), std::nullopt}},
        {"GIF87a", {bytes("GIF87a\x01\0"s), Format::Gif}},
        {"GIF89a", {bytes("GIF89a"), Format::Gif}},
        {"GIF of another version", {bytes("GIF90a"), std::nullopt}},
        {"WebP", {bytes("RIFF\x10\0\0\0WEBPVP8 "s), Format::WebP}},
        {"RIFF of another kind", {bytes("RIFF\x10\0\0\0WAVEfmt "s), std::nullopt}},
        {"TIFF little-endian", {bytes("II*\0\x08\0\0\0"s), Format::Tiff}},
        {"TIFF big-endian", {bytes("MM\0*\0\0\0\x08"s), Format::Tiff}},
        {"BigTIFF", {bytes("II+\0\x08\0\0\0"s), Format::Tiff}},
        {"TIFF with mixed byte order", {bytes("IM*\0"s), std::nullopt}},
        {"BMP core header", {bmpHeader(12), Format::Bmp}},
        {"BMP info header", {bmpHeader(40), Format::Bmp}},
        {"BMP v5 header", {bmpHeader(124), Format::Bmp}},
        {"BM followed by text", {bytes("BMW and other cars, a list"), std::nullopt}},
        {"BM with an odd header size", {bmpHeader(41), std::nullopt}},
        {"ICO with two images", {bytes("\0\0\x01\0\x02\0"s), Format::Ico}},
        {"ICO with no image", {bytes("\0\0\x01\0\0\0"s), std::nullopt}},
        {"cursor", {bytes("\0\0\x02\0\x01\0"s), std::nullopt}},
        {"ICO with a reserved field set", {bytes("\x01\0\x01\0\x01\0"s), std::nullopt}},
        {"empty", {Bytes{}, std::nullopt}},
        {"text", {bytes("hello, world"), std::nullopt}},
        {"PDF", {bytes("%PDF-1.7\n"), std::nullopt}},
    };
    // A nullopt expectation means the bytes must not be claimed by any format.
    for (const auto& [name, c] : cases) EXPECT_EQ(detectFormat(c.first), c.second) << name;
}

// Files of the corpora are recognised as the format their folder holds.
TEST(DetectFormat, CorpusFilesByFolder) {
    // Unlike the corpus survival test, a missing folder here is not skipped: corpusFiles lets the
    // directory iterator's error escape.
    const std::pair<const char*, Format> folders[] = {
        {"png/pngsuite/primary", Format::Png},
        {"bmp/bmpsuite/g", Format::Bmp},
        {"tiff/libtiff", Format::Tiff},
        {"webp", Format::WebP},
    };
    for (const auto& [folder, format] : folders) {
        int looked = 0;
        for (const auto& file : test::corpusFiles(folder)) {
            const std::string ext = file.extension().string();
            // Only files with a picture extension are checked, so other files in these folders are
            // ignored.
            if (ext != ".png" && ext != ".bmp" && ext != ".tif" && ext != ".tiff" && ext != ".webp") continue;
            ++looked;
            EXPECT_EQ(detectFormat(test::readFile(file)), format) << file;
        }
        // Fails a folder where no file matched, so a vacuous pass is impossible.
        EXPECT_GT(looked, 0) << folder;
    }
}
