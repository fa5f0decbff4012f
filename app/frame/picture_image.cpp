/*
 * Turns image files into decoded pictures and those into QImages the UI can draw. decodeFirstFrame
 * reads the whole file, lets a JPEG decode at a reduced scale through minWidth and keeps only
 * frame 0. pictureToQImage then copies that frame row by row into a QImage of matching depth, and
 * sizeAsShown gives the sides once orientation is applied.
 */
#include "frame/picture_image.h"

#include <cstring>
#include <optional>
#include <stdexcept>

#include "imaging/codecs.h"
#include "imaging/transform.h"
#include "services/file_system.h"

namespace morphello {

imaging::Image decodeFirstFrame(const QString& path, uint32_t minWidth) {
    const services::Bytes bytes = services::readFileBytes(path);
    std::optional<imaging::Image> decoded;
    if (imaging::detectFormat(bytes) == imaging::Format::Jpeg) {
        decoded = imaging::decodeJpeg(bytes, minWidth);
    } else {
        decoded = imaging::decodeImage(bytes);
    }
    if (!decoded || decoded->frames.empty()) throw std::runtime_error("not a picture: " + path.toStdString());
    // Later frames are dropped, so callers only ever hold frame 0.
    decoded->frames.resize(1);
    return std::move(*decoded);
}

QImage pictureToQImage(const imaging::Image& picture) {
    // Converted only when it is not RGBA already: the picture itself is read, not copied.
    std::optional<imaging::Image> converted;
    if (picture.channels != 4 || picture.hasPalette()) converted = imaging::convertChannels(picture, 4);
    const imaging::Image& rgba = converted ? *converted : picture;
    const bool wide = rgba.bitDepth == 16;
    QImage image(int(rgba.width), int(rgba.height), wide ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    if (image.isNull()) throw std::runtime_error("no memory for the picture");
    // Source rows are packed: width 100 at 16 bits gives 100 * 4 * 2 = 800 bytes. Each row goes to
    // scanLine, which keeps to the QImage's own row stride.
    const size_t rowBytes = size_t(rgba.width) * 4 * (wide ? 2 : 1);
    const uint8_t* source = rgba.frames[0].data.data();
    for (uint32_t y = 0; y < rgba.height; ++y)
        std::memcpy(image.scanLine(int(y)), source + y * rowBytes, rowBytes);
    return image;
}

QSize sizeAsShown(const imaging::Image& picture) {
    // Orientations 5 to 8 are quarter turns: a 4000 x 3000 picture with orientation 6 gives 3000 x
    // 4000.
    const bool quarterTurned = picture.orientation >= 5 && picture.orientation <= 8;
    return quarterTurned ? QSize(int(picture.height), int(picture.width))
                         : QSize(int(picture.width), int(picture.height));
}

}  // namespace morphello
