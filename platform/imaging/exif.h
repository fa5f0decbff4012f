#pragma once

#include <cstdint>

#include "imaging/codecs.h"

// The one EXIF field this library cares about: the orientation (1..8, 1 = as stored).
namespace imaging {

// The Orientation tag of IFD0 in a TIFF-structured block (the EXIF payload after "Exif\0\0", or a
// whole TIFF file). Every offset is bounds-checked; an absent, out-of-range or unreadable tag gives 1,
// since a broken tag is no reason to refuse the picture it describes.
uint16_t exifOrientation(ByteView tiff);

// The payload of a JPEG APP1 segment ("Exif\0\0" and a minimal little-endian TIFF block whose IFD0
// holds only the Orientation tag).
Bytes exifApp1Payload(uint16_t orientation);

}  // namespace imaging
