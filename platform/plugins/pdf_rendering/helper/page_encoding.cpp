#include "page_encoding.h"

namespace pdf_helper {

namespace {

// ARGB32 is B, G, R, A in memory on the little-endian machines this runs on.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

imaging::Image pixelsOf(const QImage& page, uint8_t channels) {
    imaging::Image image = imaging::makeImage(uint32_t(page.width()), uint32_t(page.height()), channels);
    uint8_t* out = image.frames[0].data.data();
    for (int y = 0; y < page.height(); ++y) {
        const uint8_t* in = page.constScanLine(y);
        if (channels == 4) {
            for (int x = 0; x < page.width(); ++x, in += 4, out += 4) {
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
            }
        } else {
            // Over white: c * a + 255 * (1 - a), rounded; exact at a = 0 and a = 255.
            for (int x = 0; x < page.width(); ++x, in += 4, out += 3) {
                const unsigned a = in[3], rest = 255 - a;
                out[0] = uint8_t((in[2] * a + 255 * rest + 127) / 255);
                out[1] = uint8_t((in[1] * a + 255 * rest + 127) / 255);
                out[2] = uint8_t((in[0] * a + 255 * rest + 127) / 255);
            }
        }
    }
    return image;
}

}  // namespace

// The fastest deflate level and the Up filter: a rendered page is mostly flat colour and text,
// which both already pack well, and the rows that convert further decode the bytes again at once,
// which Up makes cheap (Paeth costs about three times as much to reverse).
imaging::Bytes encodePagePng(const QImage& page) {
    return imaging::encodePng(pixelsOf(page, 4), imaging::PngOptions{1, imaging::PngFilter::Up});
}

imaging::Bytes encodePageJpeg(const QImage& page, int quality) {
    return imaging::encodeJpeg(pixelsOf(page, 3),
                               imaging::JpegOptions{quality, imaging::ChromaSubsampling::Yuv444});
}

}  // namespace pdf_helper
