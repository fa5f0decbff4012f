#pragma once

#include <cstdint>
#include <optional>

#include "imaging/codecs.h"
#include "imaging/image.h"

// The device-independent bitmap that BMP files and icon entries share.
namespace imaging::dib {

enum class Container {
    BmpFile,    // pixel rows where the file header points; 1/2/4/8 bpp give a palette picture
    IconEntry,  // height doubled, pixel rows right after the colour table, then the AND mask; RGBA
};

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The picture size that the info header at `data[headerOffset]` declares (an icon entry's height
// already halved). Throws ImageError(Damaged) when the header is unusable.
Size readSize(ByteView data, uint64_t headerOffset, Container container);

// Decodes the bitmap whose info header starts at `data[headerOffset]`. `pixelOffset` is where the
// pixel rows start for a BMP file; icon entries take them right after the colour table.
// Throws ImageError: Damaged for broken data, Unsupported for embedded JPEG/PNG or OS/2 Huffman
// and RLE24 data, TooLarge beyond the decode budget.
Image decode(ByteView data, uint64_t headerOffset, std::optional<uint64_t> pixelOffset, Container container);

}  // namespace imaging::dib
