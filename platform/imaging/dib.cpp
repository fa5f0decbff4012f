/*
 * Decodes the device-independent bitmap layout shared by BMP files and the images inside icon
 * files. readHeader parses and checks the info header, colour masks and colour table position into
 * a Header, and every decoding path starts from it. decode then checks the budget and the size of
 * uncompressed rows before allocating anything picture-sized. After that it takes one of three
 * routes: palette pictures outside icons stay as one index byte per pixel, direct colour becomes
 * RGB or RGBA, and palette icon entries are expanded to RGBA. Icon entries then take alpha from
 * the AND mask that follows their colour rows.
 */
#include "imaging/dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/little_endian.h"

namespace imaging::dib {

namespace {

// Raised for data that breaks the layout, such as cut-short tables, bad masks or impossible sizes.
[[noreturn]] void damaged(const std::string& what) {
    throw ImageError(ErrorCode::Damaged, "BMP: " + what);
}
// Raised for layouts that are valid but not decoded here, such as embedded JPEG or PNG data and
// OS/2 compressions.
[[noreturn]] void unsupported(const std::string& what) {
    throw ImageError(ErrorCode::Unsupported, "BMP: " + what);
}

// Built from the header's compression value: 0, 1, 2, and 3 or 6 (bitfields, 6 with an alpha
// mask).
enum class Compression { Rgb, Rle8, Rle4, Bitfields };

// One colour channel of a bitfields pixel, scaled to 8 bits.
struct Field {
    // Position of the mask's lowest set bit, so that shifting right leaves the field's value in
    // the low bits.
    uint32_t shift = 0;
    uint32_t max = 0;  // the field's largest value; 0 for an absent field

    // Example: mask 0x7C00 gives shift 10 and bits 0x1F, so max is 31. bits & (bits + 1) is zero
    // only for runs of ones such as 0x1F; 0x5 gives 0x5 & 0x6 = 4 and is rejected.
    explicit Field(uint32_t mask) {
        if (mask == 0) return;
        shift = uint32_t(std::countr_zero(mask));
        const uint32_t bits = mask >> shift;
        if ((bits & (bits + 1)) != 0) damaged("colour mask is not contiguous");
        max = bits;
    }
    // Rounds to the nearest 8-bit value. For max 31, the value 31 gives (7905 + 15) / 31 = 255 and
    // the value 16 gives 4095 / 31 = 132. An absent field yields the caller's default.
    uint8_t operator()(uint32_t pixel, uint8_t absent) const {
        if (max == 0) return absent;
        const uint64_t v = (pixel >> shift) & max;
        return uint8_t((v * 255 + max / 2) / max);
    }
};

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint32_t bitCount = 0;
    Compression compression = Compression::Rgb;
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    uint32_t paletteEntries = 0;      // entries to read (at most 1 << bitCount)
    // 4 bytes (blue, green, red, unused) for most headers; 3 for the 12-byte core header.
    uint32_t paletteEntrySize = 4;
    // Where the colour table starts: right after the header and any masks stored after it.
    uint64_t paletteOffset = 0;
    // Where the first stored row starts, taken from the file header or derived from the colour
    // table's declared size.
    uint64_t pixelOffset = 0;
};

// Any header size from 16 to 64 other than 40, 52 and 56 is treated as OS/2 2.x; this decides the
// meaning of compression values 3 and 4 and where masks are read from.
bool isOs2V2(uint32_t size) {
    return size >= 16 && size <= 64 && size != 40 && size != 52 && size != 56;
}

// `at` is the info header's offset. `pixelOffset` is the file header's pixel offset where one
// exists; without it, the pixels are assumed to follow the declared colour table.
Header readHeader(ByteView data, uint64_t at, std::optional<uint64_t> pixelOffset, Container container) {
    const uint64_t n = data.size();
    if (!fits(at, 4, n)) damaged("info header cut short");
    const uint8_t* h = data.data() + at;
    const uint32_t size = le::u32(h);
    // The 12-byte core header has 16-bit unsigned dimensions and 3-byte palette entries.
    const bool core = size == 12;
    const bool os2 = isOs2V2(size);
    // Sizes below 40 are accepted only as 12 or as OS/2 2.x (16 and up), so sizes 0 to 11 and 13
    // to 15 are rejected.
    if (!core && !os2 && size < 40) damaged("unknown info header size " + std::to_string(size));
    // The whole declared header must lie inside the data before any of its fields is read.
    if (!fits(at, size, n)) damaged("info header cut short");

    Header header;
    int64_t width = 0, height = 0;
    uint32_t planes = 0, compression = 0, colorsUsed = 0;
    if (core) {
        width = le::u16(h + 4);
        height = le::u16(h + 6);
        planes = le::u16(h + 8);
        header.bitCount = le::u16(h + 10);
        header.paletteEntrySize = 3;
    } else {
        width = le::i32(h + 4);
        height = le::i32(h + 8);
        planes = le::u16(h + 12);
        header.bitCount = le::u16(h + 14);
        // A 16-byte OS/2 header ends before the compression field, so it counts as uncompressed.
        compression = size >= 20 ? le::u32(h + 16) : 0;
        // Headers shorter than 36 bytes have no colours-used field; 0 then means a full table.
        colorsUsed = size >= 36 ? le::u32(h + 32) : 0;
    }
    // A negative height marks rows stored from the top down.
    if (height < 0) {
        header.topDown = true;
        height = -height;  // int64: the most negative int32 negates safely
    }
    // An icon entry's height covers the colour rows and the AND mask together, so 32 by 64 becomes
    // 32 by 32. A height of 1 halves to 0 and is rejected below.
    if (container == Container::IconEntry) height /= 2;
    if (width <= 0 || height <= 0) damaged("picture has no pixels");
    if (width > int64_t(UINT32_MAX) || height > int64_t(UINT32_MAX)) damaged("picture size out of range");
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    if (planes != 1) damaged("plane count is not 1");

    // Set only by compression 6, which stores a fourth (alpha) mask after a 40-byte header.
    bool alphaBitfields = false;
    switch (compression) {
        case 0: header.compression = Compression::Rgb; break;
        case 1: header.compression = Compression::Rle8; break;
        case 2: header.compression = Compression::Rle4; break;
        case 3:
            if (os2) unsupported("OS/2 Huffman compression");
            header.compression = Compression::Bitfields;
            break;
        // Value 4 is rejected under either meaning, and the message names the one that applies.
        case 4:
            if (os2) unsupported("OS/2 RLE24 compression");
            unsupported("embedded JPEG data");
        case 5: unsupported("embedded PNG data");
        case 6:
            header.compression = Compression::Bitfields;
            alphaBitfields = true;
            break;
        default: damaged("unknown compression " + std::to_string(compression));
    }
    // Bit count 2 passes here and unpacks four indices per byte.
    switch (header.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: damaged("unsupported bit count " + std::to_string(header.bitCount));
    }
    const Compression c = header.compression;
    // Run-length coding needs its own bit count, and bitfields need 16 or 32 bits a pixel.
    if ((c == Compression::Rle8 && header.bitCount != 8) ||
        (c == Compression::Rle4 && header.bitCount != 4) ||
        (c == Compression::Bitfields && header.bitCount != 16 && header.bitCount != 32))
        damaged("compression does not match the bit count");
    const bool rle = c == Compression::Rle8 || c == Compression::Rle4;
    // Run-length data is always stored bottom-up; icon masks need rows of a known size.
    if (rle && header.topDown) damaged("top-down run-length data");
    if (rle && container == Container::IconEntry) unsupported("run-length data in an icon");

    // Advances past any masks stored after the header, so the colour table begins at the final
    // value.
    uint64_t after = at + size;
    // Headers of 52 bytes or more (not OS/2) hold the RGB masks at offset 40, and those of 56
    // bytes or more also hold the alpha mask at 52.
    if (c == Compression::Bitfields) {
        const uint32_t count = alphaBitfields ? 4 : 3;
        if (size >= 52 && !os2) {
            for (uint32_t i = 0; i < 3; ++i) header.masks[i] = le::u32(h + 40 + 4 * i);
            if (size >= 56) header.masks[3] = le::u32(h + 52);
        } else {
            // A 40-byte header keeps its masks right after it.
            if (!fits(after, 4 * count, n)) damaged("colour masks cut short");
            for (uint32_t i = 0; i < count; ++i) header.masks[i] = le::u32(data.data() + after + 4 * i);
            // The colour table follows the masks.
            after += 4 * count;
        }
    } else if (header.bitCount == 16) {
        // The default 16-bit layout is 5-5-5, with the top bit unused.
        header.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (header.bitCount == 32) {
        // Icons keep alpha in the fourth byte; plain BMP files leave it unused.
        header.masks = {0xFF0000, 0xFF00, 0xFF, container == Container::IconEntry ? 0xFF000000u : 0u};
    }

    header.paletteOffset = after;
    // For pictures above 8 bits a pixel, this count matters only when the pixel offset is derived
    // below.
    uint64_t tableEntries = colorsUsed;
    if (header.bitCount <= 8) {
        const uint32_t full = 1u << header.bitCount;
        // A count of 0 means a full table, for example 256 entries at 8 bits.
        if (tableEntries == 0) tableEntries = full;
        // A count above the full table is capped: 300 at 8 bits reads 256 entries.
        uint64_t entries = std::min<uint64_t>(tableEntries, full);
        // Some writers store fewer entries than they declare; the pixel rows show where the table ends.
        if (pixelOffset && *pixelOffset > after)
            entries = std::min<uint64_t>(entries, (*pixelOffset - after) / header.paletteEntrySize);
        if (entries == 0) damaged("colour table is empty");
        if (!fits(after, entries * header.paletteEntrySize, n)) damaged("colour table cut short");
        header.paletteEntries = uint32_t(entries);
    }
    if (pixelOffset) {
        if (*pixelOffset < after) damaged("pixel data overlaps the headers");
        header.pixelOffset = *pixelOffset;
    } else {
        // Without a file-header offset (icon entries), the pixels come right after the declared
        // table, even when it is larger than what is read: at 8 bits with no count, that is 256 ×
        // 4 = 1024 bytes after the header.
        uint64_t tableBytes = 0;
        if (!checkedMul(tableEntries, header.paletteEntrySize, tableBytes) ||
            !checkedAdd(after, tableBytes, header.pixelOffset))
            damaged("colour table size out of range");
    }
    // An offset equal to the data size passes here; any missing rows are caught by the row checks.
    if (header.pixelOffset > n) damaged("pixel data offset past the end of the file");
    return header;
}

// Palette padded to 1 << bitCount entries with opaque black, so every index reads a colour.
std::vector<PaletteEntry> readPalette(ByteView data, const Header& header) {
    // Sized to 1 << bitCount so that any index that fits in bitCount bits stays in range.
    std::vector<PaletteEntry> palette(size_t(1) << header.bitCount);
    const uint8_t* p = data.data() + header.paletteOffset;
    // Entries are stored blue, green, red; a fourth byte, if present, is ignored and alpha is set
    // to opaque.
    for (uint32_t i = 0; i < header.paletteEntries; ++i, p += header.paletteEntrySize)
        palette[i] = PaletteEntry{p[2], p[1], p[0], 255};
    return palette;
}

// Rows are padded to whole 32-bit words. Example: a width of 3 at 24 bits is 72 bits, (72 + 31) /
// 32 = 3 words, so 12 bytes.
uint64_t rowStride(uint64_t width, uint64_t bits) {
    uint64_t rowBits = 0, padded = 0;
    if (!checkedMul(width, bits, rowBits) || !checkedAdd(rowBits, 31, padded))
        damaged("row size out of range");
    return padded / 32 * 4;
}

// Uncompressed rows must all be present; the last one may omit its padding.
void checkRows(ByteView data, const Header& header, uint64_t offset, uint64_t stride, uint64_t bits) {
    // Requires height - 1 full strides plus the last row's unpadded bytes. Example: width 3 at 24
    // bits and height 2 needs 12 + 9 = 21 bytes; a height of at least 1 comes from readHeader.
    uint64_t body = 0, rowBits = 0, total = 0;
    if (!checkedMul(stride, header.height - 1, body) || !checkedMul(header.width, bits, rowBits) ||
        !checkedAdd(body, (rowBits + 7) / 8, total) || !fits(offset, total, data.size()))
        damaged("pixel data cut short");
}

// Maps the displayed row y to the stored row: in bottom-up data, y = 0 is the last stored row.
const uint8_t* fileRow(ByteView data, const Header& header, uint64_t offset, uint64_t stride, uint32_t y) {
    const uint32_t stored = header.topDown ? y : header.height - 1 - y;
    return data.data() + offset + stride * stored;
}

// Palette indices of every pixel, row-major from the top.
void unpackIndices(ByteView data, const Header& header, uint8_t* out) {
    const uint32_t bits = header.bitCount;
    const uint64_t stride = rowStride(header.width, bits);
    checkRows(data, header, header.pixelOffset, stride, bits);
    // Example: 4-bit data gives 2 indices per byte and mask 15; 1-bit data gives 8 indices per
    // byte and mask 1.
    const uint32_t perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    for (uint32_t y = 0; y < header.height; ++y) {
        const uint8_t* row = fileRow(data, header, header.pixelOffset, stride, y);
        uint8_t* o = out + uint64_t(y) * header.width;
        if (bits == 8) {
            std::copy(row, row + header.width, o);
            continue;
        }
        for (uint32_t x = 0; x < header.width; ++x) {
            // For 1-bit data, x = 0 shifts by 7 and x = 7 by 0.
            const uint32_t shift = 8 - bits * (x % perByte + 1);  // leftmost pixel in the high bits
            o[x] = uint8_t((row[x / perByte] >> shift) & mask);
        }
    }
}

// Run-length data: writes that fall outside the picture are dropped, skipped pixels keep index 0.
void decodeRle(ByteView data, const Header& header, uint8_t* out) {
    const bool rle4 = header.compression == Compression::Rle4;
    const uint8_t* d = data.data();
    const uint64_t end = data.size();
    // The run-length stream starts at the pixel offset; it is read two bytes at a time and can end
    // before the data does.
    uint64_t p = header.pixelOffset;
    uint64_t x = 0, row = 0;  // row counts from the bottom of the picture
    // x always advances, so a run past the right edge is clipped and not wrapped; rows from the
    // bottom are flipped to top-first output.
    auto put = [&](uint8_t index) {
        if (x < header.width && row < header.height)
            out[(header.height - 1 - row) * header.width + x] = index;
        ++x;
    };
    // The loop ends after the end-of-line of the top row, or at an end-of-bitmap code; running out
    // of bytes before either is damage.
    while (row < header.height) {
        if (!fits(p, 2, end)) damaged("run-length data ends before its end marker");
        const uint8_t count = d[p], value = d[p + 1];
        p += 2;
        // An encoded run repeats the value. In RLE4 the high and low nibbles alternate: count 5
        // with 0xAB gives A B A B A.
        if (count > 0) {
            for (uint32_t k = 0; k < count; ++k) put(rle4 ? uint8_t(k & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            // Pixels not yet written keep index 0 from the zero-filled output.
            return;
        } else if (value == 2) {  // delta
            if (!fits(p, 2, end)) damaged("run-length delta cut short");
            // A delta moves right and up, because rows are counted from the bottom; the pixels
            // skipped keep index 0.
            x += d[p];
            row += d[p + 1];
            p += 2;
        } else {  // absolute run of `value` pixels, padded to 16 bits
            // RLE4 literals pack two indices a byte: 5 pixels take 3 bytes.
            const uint64_t bytes = rle4 ? (value + 1) / 2 : value;
            if (!fits(p, bytes, end)) damaged("run-length literal cut short");
            for (uint32_t k = 0; k < value; ++k) {
                const uint8_t b = d[p + (rle4 ? k / 2 : k)];
                put(rle4 ? uint8_t(k & 1 ? b & 15 : b >> 4) : b);
            }
            // Rounds up to an even byte count: 3 becomes 4, and 4 stays 4.
            p += (bytes + 1) & ~uint64_t(1);
        }
    }
}

// 16, 24 and 32 bpp rows as RGB or RGBA.
void decodeDirect(ByteView data, const Header& header, uint8_t channels, uint8_t* out) {
    const uint32_t bytesPerPixel = header.bitCount / 8;
    const uint64_t stride = rowStride(header.width, header.bitCount);
    checkRows(data, header, header.pixelOffset, stride, header.bitCount);
    // 24-bit headers leave all masks zero; those Fields are built but unused, since 24-bit rows
    // take the byte path.
    const Field red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]), alpha(header.masks[3]);
    // The standard byte layout can be copied byte by byte, skipping the shift and scale of each
    // field.
    const bool plain32 = header.bitCount == 32 && header.masks[0] == 0xFF0000 && header.masks[1] == 0xFF00 &&
                         header.masks[2] == 0xFF && (header.masks[3] == 0 || header.masks[3] == 0xFF000000);
    for (uint32_t y = 0; y < header.height; ++y) {
        const uint8_t* in = fileRow(data, header, header.pixelOffset, stride, y);
        uint8_t* o = out + uint64_t(y) * header.width * channels;
        if (header.bitCount == 24 || plain32) {
            for (uint32_t x = 0; x < header.width; ++x, in += bytesPerPixel, o += channels) {
                o[0] = in[2], o[1] = in[1], o[2] = in[0];
                // Alpha comes from the fourth byte only when an alpha mask is set; otherwise the
                // pixel is opaque.
                if (channels == 4) o[3] = header.masks[3] != 0 ? in[3] : 255;
            }
            continue;
        }
        for (uint32_t x = 0; x < header.width; ++x, in += bytesPerPixel, o += channels) {
            // Rows with other masks are read as little-endian words and split by Field; absent
            // colour fields give 0 and an absent alpha gives opaque.
            const uint32_t pixel = bytesPerPixel == 2 ? le::u16(in) : le::u32(in);
            o[0] = red(pixel, 0), o[1] = green(pixel, 0), o[2] = blue(pixel, 0);
            if (channels == 4) o[3] = alpha(pixel, 255);
        }
    }
}

// Icon entries: the AND mask after the colour rows marks transparent pixels with 1 bits.
void applyAndMask(ByteView data, const Header& header, uint8_t* rgba) {
    // The mask starts after the full padded colour rows (height strides). A mask row is at least 4
    // bytes, even for a width of 1.
    const uint64_t colorStride = rowStride(header.width, header.bitCount);
    const uint64_t maskStride = rowStride(header.width, 1);
    uint64_t colorBytes = 0, maskOffset = 0;
    if (!checkedMul(colorStride, header.height, colorBytes) ||
        !checkedAdd(header.pixelOffset, colorBytes, maskOffset))
        damaged("mask offset out of range");
    // A copy with a bit count of 1 lets checkRows measure the mask rows with the same height and
    // orientation.
    Header mask = header;
    mask.bitCount = 1;
    checkRows(data, mask, maskOffset, maskStride, 1);
    for (uint32_t y = 0; y < header.height; ++y) {
        const uint8_t* row = fileRow(data, header, maskOffset, maskStride, y);
        uint8_t* o = rgba + uint64_t(y) * header.width * 4;
        // Bits are read from the most significant bit first; a 1 bit makes the pixel transparent,
        // and this replaces any alpha decoded earlier.
        for (uint32_t x = 0; x < header.width; ++x) o[4 * x + 3] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
}

}  // namespace

// Parses the header only: no pixel offset, no budget check and no pixel rows read.
Size readSize(ByteView data, uint64_t headerOffset, Container container) {
    const Header header = readHeader(data, headerOffset, std::nullopt, container);
    return {header.width, header.height};
}

Image decode(ByteView data, uint64_t headerOffset, std::optional<uint64_t> pixelOffset, Container container) {
    const Header header = readHeader(data, headerOffset, pixelOffset, container);
    const bool indexed = header.bitCount <= 8;
    const bool icon = container == Container::IconEntry;
    // Icon entries are always RGBA. Other pictures are RGBA only when an alpha mask is set, so
    // plain 32-bit BMP files come out as RGB.
    const uint8_t channels = icon || header.masks[3] != 0 ? 4 : 3;
    // Palette pictures outside icons are counted at 1 byte a pixel, because they stay as indices.
    checkBudget(header.width, header.height, indexed && !icon ? 1 : channels, 1, 1, data.size());
    // Uncompressed rows must all be there. Checked before anything picture-sized is allocated, so that
    // a few bytes cannot claim hundreds of megabytes.
    if (header.compression == Compression::Rgb || header.compression == Compression::Bitfields)
        checkRows(data, header, header.pixelOffset, rowStride(header.width, header.bitCount),
                  header.bitCount);

    // The result keeps the palette, with channels 3 and one index byte per pixel in its single
    // frame.
    if (indexed && !icon) {
        Image image;
        image.width = header.width;
        image.height = header.height;
        image.channels = 3;
        image.palette = readPalette(data, header);
        image.frames.resize(1);
        // Zero-filled, so pixels skipped by run-length data read palette entry 0.
        image.frames[0].data.assign(uint64_t(header.width) * header.height, 0);
        if (header.compression == Compression::Rgb)
            unpackIndices(data, header, image.frames[0].data.data());
        else
            decodeRle(data, header, image.frames[0].data.data());
        return image;
    }

    Image image = makeImage(header.width, header.height, channels);
    uint8_t* out = image.frames[0].data.data();
    if (!indexed) {
        decodeDirect(data, header, channels, out);
        // Plain BMP files end here; icon entries still need alpha.
        if (!icon) return image;
        // 32-bit entries carry their own alpha; old ones leave it all zero and rely on the mask.
        bool anyAlpha = false;
        // The scan stops at the first nonzero alpha. 16- and 24-bit entries skip the scan and
        // always take the mask.
        if (header.bitCount == 32)
            for (uint64_t i = 3; i < image.frames[0].data.size() && !anyAlpha; i += 4) anyAlpha = out[i] != 0;
        if (!anyAlpha) applyAndMask(data, header, out);
        return image;
    }

    // Palette icon entry: look the indices up, then take alpha from the mask.
    std::vector<uint8_t> indices(uint64_t(header.width) * header.height, 0);
    if (header.compression == Compression::Rgb)
        unpackIndices(data, header, indices.data());
    else
        decodeRle(data, header, indices.data());
    // The padded palette means every unpacked index finds an entry.
    const std::vector<PaletteEntry> palette = readPalette(data, header);
    for (size_t i = 0; i < indices.size(); ++i) {
        const PaletteEntry& e = palette[indices[i]];
        out[4 * i] = e.r, out[4 * i + 1] = e.g, out[4 * i + 2] = e.b;
    }
    // Palette entries carry no usable alpha, so the mask alone sets transparency.
    applyAndMask(data, header, out);
    return image;
}

}  // namespace imaging::dib
