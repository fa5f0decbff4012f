#pragma once

#include <QImage>

#include "imaging/codecs.h"

// Encoding one rendered page for the plug-in. `page` is what the renderer gave: 32-bit ARGB, not
// premultiplied, transparent where the page draws nothing.
namespace pdf_helper {

// RGBA PNG; the transparent background stays transparent.
imaging::Bytes encodePagePng(const QImage& page);

// The page over white, as a baseline JPEG of `quality` (0 to 100).
imaging::Bytes encodePageJpeg(const QImage& page, int quality);

}  // namespace pdf_helper
