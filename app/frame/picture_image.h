#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "imaging/image.h"

// Decoded pictures of the codec library as the UI draws them. Pure functions, any thread.
namespace morphello {

// The first frame of the image file at `path`, of any format the codec library reads; a JPEG at the
// smallest DCT scale whose picture, as shown, is at least `minWidth` wide (0: full size). Throws
// services::FileError or imaging::ImageError, or std::runtime_error when the file is no picture.
imaging::Image decodeFirstFrame(const QString& path, uint32_t minWidth);

// The picture's first frame as a QImage: eight-bit RGBA, or sixteen-bit RGBA for 16-bit samples.
// Throws std::runtime_error when there is no memory for it.
QImage pictureToQImage(const imaging::Image& picture);

// The picture's size as shown, once its orientation is applied (a quarter turn swaps the sides).
QSize sizeAsShown(const imaging::Image& picture);

}  // namespace morphello
