#include "pdf_converters/page_workers.h"

#include <utility>

#include "imaging/transform.h"

using imaging::Bytes;
using imaging::Image;

std::optional<Bytes> convertPageToGif(Bytes page) {
    std::optional<Image> decoded = imaging::decodeImage(page);
    if (!decoded) return std::nullopt;
    page = Bytes();
    // Three 8-bit channels and no alpha: the blend leaves nothing transparent for the GIF to keep.
    Image canvas = imaging::makeImage(decoded->width, decoded->height, 3, 8);
    imaging::fill(canvas, {255, 255, 255, 255});
    imaging::compositeOver(canvas, *decoded, 0, 0);
    decoded.reset();
    return imaging::encodeGif(canvas);
}

std::optional<Bytes> convertPageToTiff(Bytes page) {
    std::optional<Image> decoded = imaging::decodeImage(page);
    if (!decoded) return std::nullopt;
    page = Bytes();
    return imaging::encodeTiff(*decoded);
}
