/*
 * Picks a decoder from the bytes' leading signature and hands the same bytes to it; bytes that
 * match no signature give nothing.
 */
#include "imaging/codecs.h"

namespace imaging {

std::optional<Image> decodeImage(ByteView bytes) {
    const std::optional<Format> format = detectFormat(bytes);
    if (!format) return std::nullopt;
    switch (*format) {
        case Format::Png: return decodePng(bytes);
        case Format::Jpeg: return decodeJpeg(bytes);
        case Format::Gif: return decodeGif(bytes);
        case Format::WebP: return decodeWebP(bytes);
        case Format::Tiff: return decodeTiff(bytes);
        case Format::Bmp: return decodeBmp(bytes);
        case Format::Ico: return decodeIco(bytes);
    }
    // Reached only if the format holds a value outside the listed members; each listed member
    // returns inside the switch.
    return std::nullopt;
}

}  // namespace imaging
