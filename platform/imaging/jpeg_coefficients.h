#pragma once

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace imaging {

// Replaces libjpeg's whole-picture coefficient arrays (a progressive or multi-scan stream keeps every
// DCT block of the picture, often more bytes than the decoded pixels) with arrays backed by huge
// pages. libjpeg would malloc them as small pages and pay one costly fault per 4 KiB on first touch.
// The arrays live in libjpeg's memory pools as before and go with them; the working-memory limit in
// `max_memory_to_use` still applies. Call after jpeg_create_decompress, before jpeg_read_header.
void useHugePageCoefficientArrays(j_decompress_ptr cinfo);

}  // namespace imaging
