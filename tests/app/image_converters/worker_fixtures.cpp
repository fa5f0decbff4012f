/*
 * Builds the pictures and source files that the worker tests need, and reads pixels back so tests
 * can compare them. gradientPicture and solidFrames make an image with imaging::makeImage and fill
 * it through setPixel. setPixel maps one 8-bit RGBA colour onto whatever channel count and 8- or
 * 16-bit sample size the picture has. sourceFile and iconFile turn pictures into encoded bytes;
 * the icon is made by wrapping PNG encodings in a directory written by hand. pixelAt and near let
 * a test check a decoded pixel against an expected colour within a tolerance.
 */
#include "worker_fixtures.h"

#include <cstdlib>
#include <cstring>

#include "imaging/error.h"

using imaging::Bytes;
using imaging::Image;
using imaging::PaletteEntry;

namespace {

// Appends the low `bytes` bytes of value, least significant first, as ICO headers are
// little-endian. For example, put(out, 0x0102, 2) appends 0x02 and then 0x01.
void put(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void setPixel(Image& picture, size_t frame, uint32_t x, uint32_t y, const PaletteEntry& colour) {
    const uint8_t rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    // Grey pictures take the red value as grey, alpha last.
    const uint8_t* values[4][4] = {{&rgba[0]},
                                   {&rgba[0], &rgba[3]},
                                   {&rgba[0], &rgba[1], &rgba[2]},
                                   {&rgba[0], &rgba[1], &rgba[2], &rgba[3]}};
    // sampleBytes is 1 or 2, and the offset counts whole samples. For example, a 16-bit RGBA pixel
    // at (2, 1) in a 10-wide picture starts at (1*10+2)*4*2 = 96 bytes.
    const size_t sampleBytes = picture.bitDepth / 8;
    uint8_t* pixel =
        picture.frames[frame].data.data() + (size_t(y) * picture.width + x) * picture.channels * sampleBytes;
    for (int c = 0; c < picture.channels; ++c) {
        // Row channels-1 of the table picks the RGBA components that fill the channels. Entries
        // past the channel count stay null and are never read, because c stays below channels.
        const uint8_t value = *values[picture.channels - 1][c];
        if (sampleBytes == 1) {
            pixel[c] = value;
        } else {
            // Multiplying by 257 maps 0 to 0 and 255 to 65535. memcpy then writes the value in
            // host byte order without needing an aligned 16-bit store.
            const uint16_t wide = uint16_t(value * 257);
            std::memcpy(pixel + 2 * c, &wide, 2);
        }
    }
}

}  // namespace

// Red runs from 0 to 255 across the picture and green from 0 to 255 down it. Blue is (x+y)*7
// wrapped to a byte. Alpha is 255 minus (x*3)%128, so it stays between 128 and 255. The width > 1
// guard stops a one-pixel-wide picture from dividing by zero. For example, in a 30-wide picture x
// = 29 gives red 29*255/29 = 255.
Image gradientPicture(uint32_t width, uint32_t height, uint8_t channels, uint8_t bitDepth) {
    Image picture = imaging::makeImage(width, height, channels, bitDepth);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            setPixel(picture, 0, x, y,
                     {uint8_t(x * 255 / (width > 1 ? width - 1 : 1)),
                      uint8_t(y * 255 / (height > 1 ? height - 1 : 1)), uint8_t((x + y) * 7),
                      uint8_t(255 - (x * 3) % 128)});
    return picture;
}

Image solidFrames(uint32_t width, uint32_t height, uint8_t channels,
                  const std::vector<PaletteEntry>& colours) {
    // Gives one frame per colour, each lasting 100 ms, always at 8 bits, so pixelAt can read the
    // colours back as they were given.
    Image picture = imaging::makeImage(width, height, channels, 8, uint32_t(colours.size()));
    for (size_t f = 0; f < colours.size(); ++f) {
        picture.frames[f].durationMs = 100;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) setPixel(picture, f, x, y, colours[f]);
    }
    return picture;
}

// WebP has no encoder here. It leaves the switch and reaches the throw, as does any value outside
// the listed cases.
Bytes sourceFile(imaging::Format format, const Image& picture) {
    switch (format) {
        case imaging::Format::Png: return imaging::encodePng(picture);
        case imaging::Format::Jpeg: return imaging::encodeJpeg(picture);
        case imaging::Format::Gif: return imaging::encodeGif(picture);
        case imaging::Format::Tiff: return imaging::encodeTiff(picture);
        case imaging::Format::Bmp: return imaging::encodeBmp(picture);
        case imaging::Format::Ico: return imaging::encodeIco(picture);
        case imaging::Format::WebP: break;
    }
    throw imaging::ImageError(imaging::ErrorCode::Invalid, "no encoder for that source format");
}

// The header is written as reserved 0, type 1 and the image count. All 16-byte directory entries
// come before any image data, so the first image starts at 6 + 16*n, which is 38 for two pictures.
// Each later offset adds the size of the previous PNG.
Bytes iconFile(const std::vector<Image>& pictures) {
    std::vector<Bytes> images;
    for (const Image& picture : pictures) images.push_back(imaging::encodePng(picture));
    Bytes out;
    put(out, 0, 2);
    put(out, 1, 2);
    put(out, uint32_t(images.size()), 2);
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(uint8_t(pictures[i].width & 0xFF));  // 256 is stored as 0
        out.push_back(uint8_t(pictures[i].height & 0xFF));
        out.push_back(0);  // colours
        out.push_back(0);  // reserved
        put(out, 1, 2);    // planes
        put(out, 32, 2);   // bits per pixel
        put(out, uint32_t(images[i].size()), 4);
        put(out, offset, 4);
        offset += uint32_t(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

// A palette picture holds one index byte per pixel, and palette->at throws for an index past the
// palette's end. Other pictures are read as 8-bit samples: grey is copied to R, G and B, and a
// missing alpha reads as 255. frames.at throws for a frame out of range.
PaletteEntry pixelAt(const Image& picture, uint32_t x, uint32_t y, size_t frame) {
    const uint8_t* data = picture.frames.at(frame).data.data();
    const size_t index = size_t(y) * picture.width + x;
    if (picture.hasPalette()) return picture.palette->at(data[index]);
    const uint8_t* p = data + index * picture.channels;
    switch (picture.channels) {
        case 1: return {p[0], p[0], p[0], 255};
        case 2: return {p[0], p[0], p[0], p[1]};
        case 3: return {p[0], p[1], p[2], 255};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

// Each channel difference is computed in int, so it can be negative before abs. A negative
// tolerance never matches.
bool near(const PaletteEntry& a, const PaletteEntry& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}
