/*
 * Reads and writes Windows bitmaps. Decoding checks the signature and passes the rest to the
 * shared DIB decoder with the pixel offset from the file header. Encoding sizes the file with
 * overflow checks against the format's 32-bit fields, writes the file header and an info or V5
 * header, then writes rows bottom-up with channels swapped to blue-green-red.
 */
#include <vector>

#include "imaging/codecs.h"
#include "imaging/dib.h"
#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/little_endian.h"
#include "imaging/pixel_layout.h"
#include "imaging/pixel_rows.h"

namespace imaging {

namespace {

constexpr uint32_t fileHeaderSize = 14;
constexpr uint32_t infoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t v5HeaderSize = 124;   // BITMAPV5HEADER
constexpr uint32_t biRgb = 0, biBitfields = 3;
constexpr uint32_t lcsSRgb = 0x73524742;  // 'sRGB'
constexpr uint32_t lcsGmImages = 4;
constexpr uint32_t pixelsPerMetre = 2835;  // 72 dpi

}  // namespace

std::optional<Image> decodeBmp(ByteView bytes) {
    // Without the signature the bytes are not a BMP and nothing is returned; with it, a short file
    // is an error instead.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    if (bytes.size() < fileHeaderSize) throw ImageError(ErrorCode::Damaged, "BMP: file header cut short");
    // File header bytes 10 to 13 hold the offset of the pixel data.
    return dib::decode(bytes, fileHeaderSize, le::u32(bytes.data() + 10), dib::Container::BmpFile);
}

// Opaque pictures as 24-bit BITMAPINFOHEADER rows, pictures with alpha as 32-bit BI_BITFIELDS with a
// V5 header that names the alpha mask; bottom-up, rows padded to 4 bytes: the layout every reader takes.
Bytes encodeBmp(const Image& image) {
    detail::validatePicture(image);
    const bool alpha = pixels::hasAlpha(image);
    const uint32_t bitCount = alpha ? 32 : 24;
    const uint32_t headerSize = alpha ? v5HeaderSize : infoHeaderSize;
    // Rows are padded to 4 bytes: a 5-pixel 24-bit row needs (120 + 31) / 32 * 4 = 16 bytes.
    const uint64_t stride = (uint64_t(image.width) * bitCount + 31) / 32 * 4;
    uint64_t imageBytes = 0, fileBytes = 0;
    // The file size must fit its 32-bit field, and width and height must fit the signed header
    // fields.
    if (!checkedMul(stride, image.height, imageBytes) ||
        !checkedAdd(imageBytes, fileHeaderSize + headerSize, fileBytes) || fileBytes > UINT32_MAX ||
        image.width > INT32_MAX || image.height > INT32_MAX)
        throw ImageError(ErrorCode::Invalid, "BMP: picture too large for the format");

    Bytes out = bytesToFill(fileBytes);
    out.resize(fileBytes);
    uint8_t* p = out.data();
    p[0] = 'B', p[1] = 'M';
    le::put32(p + 2, uint32_t(fileBytes));
    // Pixel data starts right after both headers.
    le::put32(p + 10, fileHeaderSize + headerSize);
    uint8_t* h = p + fileHeaderSize;
    le::put32(h, headerSize);
    le::put32(h + 4, image.width);
    le::put32(h + 8, image.height);  // positive: bottom-up
    // One colour plane, as the format requires.
    le::put16(h + 12, 1);
    le::put16(h + 14, uint16_t(bitCount));
    le::put32(h + 16, alpha ? biBitfields : biRgb);
    le::put32(h + 20, uint32_t(imageBytes));
    le::put32(h + 24, pixelsPerMetre);
    le::put32(h + 28, pixelsPerMetre);
    // The V5 fields follow the 40-byte info part: red, green, blue and alpha masks at 40 to 52,
    // the colour space at 56 and the rendering intent at 108.
    if (alpha) {
        le::put32(h + 40, 0x00FF0000);
        le::put32(h + 44, 0x0000FF00);
        le::put32(h + 48, 0x000000FF);
        le::put32(h + 52, 0xFF000000);
        le::put32(h + 56, lcsSRgb);
        le::put32(h + 108, lcsGmImages);
    }

    const Frame& frame = image.frames.front();
    // 8-bit RGB and RGBA rows are swizzled straight from the frame; other layouts go through RGBA.
    const bool direct = !image.hasPalette() && image.bitDepth == 8 && image.channels == (alpha ? 4 : 3);
    // Source bytes per pixel: 3 or 4 straight from the frame, 4 from the RGBA buffer.
    const uint32_t step = direct ? image.channels : 4;
    std::vector<uint8_t> rgba(direct ? 0 : size_t(image.width) * 4);
    uint8_t* rows = p + fileHeaderSize + headerSize;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* s = frame.data.data() + size_t(y) * image.width * image.channels;
        if (!direct) {
            pixels::rowToRgba8(image, frame, y, rgba.data());
            s = rgba.data();
        }
        // Picture row y goes to file row height - 1 - y, so row 0 of a 10-row picture lands at 9 *
        // stride.
        uint8_t* o = rows + stride * (image.height - 1 - y);
        for (uint32_t x = 0; x < image.width; ++x, s += step) {
            *o++ = s[2], *o++ = s[1], *o++ = s[0];
            if (alpha) *o++ = s[3];
        }
    }
    return out;
}

}  // namespace imaging
