#pragma once

#include <optional>

#include "imaging/codecs.h"

// The background workers of the "PDF To GIF" and "PDF To TIFF" rows: the encoded bytes of one rendered
// page in, the bytes of one complete GIF or TIFF file out, or nothing when the page bytes do not decode
// as a picture (the format is found from the bytes). Plain functions of their argument, safe on any
// thread and several at once; never run on the UI thread.
//
// Failure: damaged page data or a picture over the decode budget raises imaging::ImageError.

// The page drawn over white (transparent parts come out white), as a one-frame GIF.
std::optional<imaging::Bytes> convertPageToGif(imaging::Bytes page);

// The page as an uncompressed TIFF with the decoded picture's channels and sample size.
std::optional<imaging::Bytes> convertPageToTiff(imaging::Bytes page);
