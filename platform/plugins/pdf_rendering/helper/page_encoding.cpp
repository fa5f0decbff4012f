#include "page_encoding.h"

#include <algorithm>

#include "workers/pool.h"

namespace pdf_helper {

namespace {

// ARGB32 is B, G, R, A in memory on the little-endian machines this runs on.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

void copyRowAsRgba(const uint8_t* in, size_t width, uint8_t* out) {
    for (size_t x = 0; x < width; ++x, in += 4, out += 4)
        out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
}

// Over white: c * a + 255 * (1 - a), rounded; exact at a = 0 and a = 255, which most pixels of a page
// are (paper and ink), so those take no division.
void copyRowOverWhite(const uint8_t* in, size_t width, uint8_t* out) {
    for (size_t x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned a = in[3];
        if (a == 255) {
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
        } else if (a == 0) {
            out[0] = out[1] = out[2] = 255;
        } else {
            const unsigned rest = 255 - a;
            out[0] = uint8_t((in[2] * a + 255 * rest + 127) / 255);
            out[1] = uint8_t((in[1] * a + 255 * rest + 127) / 255);
            out[2] = uint8_t((in[0] * a + 255 * rest + 127) / 255);
        }
    }
}

// The deflate level of a render of `quality`: the level Qt's PNG writer takes for it (9 to 0 for 0 to
// 100), but at least the fastest one. Stored without compression (what Qt takes for 100, the quality
// of the rows that a page worker decodes again), a page of the TIFF row is some 17 MB instead of 2,
// and the copies of those bytes between the processes and on their way to the page worker cost about
// what the inflate saves: with stored pages the TIFF row took up to 38 % longer and 15 % more memory.
int pngLevelFor(int quality) {
    return std::max(1, ((100 - std::clamp(quality, 0, 100)) * 9 + 91) / 100);
}

}  // namespace

// The page's pixels in the codec library's layout, copied in bands of rows over the worker pool: on
// one thread the copy of a large page took about as long as its encode on all of them.
const imaging::Image& PageEncoder::pixelsOf(const QImage& page, uint8_t channels) {
    const auto width = size_t(page.width()), height = size_t(page.height());
    if (m_pixels.width != width || m_pixels.height != height || m_pixels.channels != channels) {
        m_pixels = imaging::Image();  // the old buffer goes before the new one is taken
        m_pixels = imaging::makeImage(uint32_t(width), uint32_t(height), channels);
    }
    uint8_t* pixels = m_pixels.frames[0].data.data();
    constexpr size_t bandRows = 64;
    workers::parallelFor((height + bandRows - 1) / bandRows, [&](size_t band) {
        for (size_t y = band * bandRows; y < std::min(height, (band + 1) * bandRows); ++y) {
            const uint8_t* in = page.constScanLine(int(y));
            uint8_t* out = pixels + y * width * channels;
            if (channels == 4) {
                copyRowAsRgba(in, width, out);
            } else {
                copyRowOverWhite(in, width, out);
            }
        }
    });
    return m_pixels;
}

// The Up filter whatever the level: a rendered page is mostly flat colour and text, which Up already
// packs well, and the rows that convert further decode the bytes again at once, which Up makes cheap
// (Paeth costs about three times as much to reverse). The rendered bitmap goes once it is copied,
// before the encoded bytes are made: a large page is then held twice, not three times.
imaging::Bytes PageEncoder::png(QImage page, int quality) {
    const imaging::Image& pixels = pixelsOf(page, 4);
    page = QImage();
    return imaging::encodePng(pixels, imaging::PngOptions{pngLevelFor(quality), imaging::PngFilter::Up});
}

imaging::Bytes PageEncoder::jpeg(QImage page, int quality) {
    const imaging::Image& pixels = pixelsOf(page, 3);
    page = QImage();
    return imaging::encodeJpeg(pixels, imaging::JpegOptions{quality, imaging::ChromaSubsampling::Yuv444});
}

}  // namespace pdf_helper
