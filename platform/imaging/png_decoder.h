#pragma once

#include "imaging/codecs.h"
#include "imaging/image.h"

namespace imaging::png {

// Decodes the image data of one PNG stream (signature already checked) into a still picture:
// indexed colour as a palette picture (tRNS folded into the entries), grey at 1, 2 or 4 bits scaled to
// 8, 8- and 16-bit samples kept, a tRNS colour key turned into an alpha channel. libspng reads the
// header chunks; the image data of a well-formed non-interlaced file is inflated at once and unfiltered
// in the frame itself, anything else goes through libspng, whose rules for damaged files hold for both.
// Animation chunks are not looked at. ImageError(Damaged) for damaged data, TooLarge over the budget.
Image decodeStill(ByteView png);

}  // namespace imaging::png
