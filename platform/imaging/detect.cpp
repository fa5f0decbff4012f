#include "imaging/codecs.h"

#include <cstring>

#include "imaging/png_chunks.h"

namespace imaging {

namespace {

bool startsWith(ByteView bytes, const char* prefix, size_t length, size_t at = 0) {
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, prefix, length) == 0;
}

uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// "BM" alone is common in text; a BMP also has one of the known info-header sizes after the file header.
bool looksLikeBmp(ByteView bytes) {
    if (!startsWith(bytes, "BM", 2) || bytes.size() < 18) return false;
    switch (readLe32(bytes.data() + 14)) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124: return true;
        default: return false;
    }
}

// Reserved 0, type 1 (icon), at least one image.
bool looksLikeIco(ByteView bytes) {
    if (bytes.size() < 6) return false;
    const uint8_t* p = bytes.data();
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0 && (p[4] | p[5]) != 0;
}

}  // namespace

std::optional<Format> detectFormat(ByteView bytes) {
    if (png::hasSignature(bytes)) return Format::Png;
    if (startsWith(bytes, "\xFF\xD8\xFF", 3)) return Format::Jpeg;
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6)) return Format::Gif;
    if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8)) return Format::WebP;
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4) || startsWith(bytes, "II+\0", 4) ||
        startsWith(bytes, "MM\0+", 4))
        return Format::Tiff;
    if (looksLikeBmp(bytes)) return Format::Bmp;
    if (looksLikeIco(bytes)) return Format::Ico;
    return std::nullopt;
}

}  // namespace imaging
