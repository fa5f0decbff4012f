#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/limits.h"

// TIFF through libtiff, over memory: reads and writes go through client callbacks on a byte array,
// and libtiff's messages are caught per file instead of printed.
namespace imaging {

namespace {

// No single allocation inside libtiff (strip and tile buffers, tag arrays) may exceed this. The
// picture itself is allocated by us, after the budget check.
constexpr tmsize_t maxSingleAllocation = tmsize_t(1) << 30;
// Classic TIFF addresses 4 GiB; bigger outputs are written as BigTIFF.
constexpr uint64_t classicTiffLimit = 0xf0000000u;

struct Memory {
    ByteView input;           // what is read
    Bytes* output = nullptr;  // what is written
    uint64_t position = 0;
    std::string error;  // libtiff's first error message
};

uint64_t lengthOf(const Memory& m) {
    return m.output ? m.output->size() : m.input.size();
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto& m = *static_cast<Memory*>(handle);
    if (size < 0 || m.output) return -1;
    const uint64_t length = m.input.size();
    if (m.position >= length) return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(size), length - m.position);
    std::memcpy(buffer, m.input.data() + m.position, count);
    m.position += count;
    return tmsize_t(count);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto& m = *static_cast<Memory*>(handle);
    uint64_t end = 0;
    if (size < 0 || !m.output || !checkedAdd(m.position, uint64_t(size), end)) return -1;
    // Bytes past the end are appended, not zero-filled and then overwritten.
    Bytes& out = *m.output;
    const auto* in = static_cast<const uint8_t*>(buffer);
    try {
        if (m.position > out.size()) out.resize(m.position);
        const size_t overlap = size_t(std::min<uint64_t>(out.size() - m.position, uint64_t(size)));
        std::memcpy(out.data() + m.position, in, overlap);
        out.insert(out.end(), in + overlap, in + size);
    } catch (...) {  // nothing may unwind through libtiff; -1 is its write error
        return -1;
    }
    m.position = end;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto& m = *static_cast<Memory*>(handle);
    uint64_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? lengthOf(m) : 0;
    // libtiff passes negative relative offsets as wrapped unsigned values.
    const auto delta = static_cast<int64_t>(offset);
    uint64_t target = 0;
    if (whence == SEEK_SET)
        target = offset;
    else if (delta < 0 && uint64_t(-(delta + 1)) + 1 > base)
        return toff_t(-1);
    else if (delta < 0)
        target = base - (uint64_t(-(delta + 1)) + 1);
    else if (!checkedAdd(base, uint64_t(delta), target))
        return toff_t(-1);
    m.position = target;
    return target;
}

int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return lengthOf(*static_cast<Memory*>(handle));
}
// Reading maps the input: libtiff then decodes straight from it (it maps files read-only, so it
// never writes there), and its unmapped tile reader mishandles sub-byte tiles.
int mapProc(thandle_t handle, tdata_t* base, toff_t* size) {
    auto& m = *static_cast<Memory*>(handle);
    if (m.output) return 0;
    *base = const_cast<uint8_t*>(m.input.data());
    *size = m.input.size();
    return 1;
}
void unmapProc(thandle_t, tdata_t, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto& m = *static_cast<Memory*>(user);
    if (m.error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        // Called from inside libtiff: a message that cannot be kept is dropped, never thrown.
        try {
            m.error = std::string(module ? module : "TIFF") + ": " + text;
        } catch (...) {
        }
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle open(Memory& memory, const char* mode) {
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), maxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &memory);
    return TiffHandle(TIFFClientOpenExt("memory", mode, &memory, readProc, writeProc, seekProc, closeProc,
                                        sizeProc, mapProc, unmapProc, options.get()));
}

[[noreturn]] void fail(const Memory& memory, ErrorCode code, const char* fallback) {
    throw ImageError(code, memory.error.empty() ? std::string(fallback) : memory.error);
}

bool isTiff(ByteView b) {
    if (b.size() < 8) return false;
    const bool little = b[0] == 'I' && b[1] == 'I' && b[3] == 0 && (b[2] == 42 || b[2] == 43);
    const bool big = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43);
    return little || big;
}

struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG, photometric = 0, format = SAMPLEFORMAT_UINT;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    bool associatedAlpha = false;
};

Layout layoutOf(TIFF* tif) {
    Layout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = 0xffff;
    uint16_t* extra = nullptr;
    if (TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extraCount, &extra) && l.extraCount > 0 && extra)
        l.associatedAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    if (l.orientation < 1 || l.orientation > 8) l.orientation = ORIENTATION_TOPLEFT;
    return l;
}

// Layouts whose samples we copy as they are: 8- or 16-bit unsigned grey or RGB with at most one
// alpha, in strips or tiles. Everything else goes through libtiff's RGBA reader.
bool readsNatively(const Layout& l) {
    if ((l.bits != 8 && l.bits != 16) || l.format != SAMPLEFORMAT_UINT) return false;
    if (l.photometric == PHOTOMETRIC_MINISBLACK) return l.samples == 1 || l.samples == 2;
    if (l.photometric == PHOTOMETRIC_RGB) return l.samples == 3 || l.samples == 4;
    return false;
}

// How many bytes one byte of data can decode to, at most, for the common compressions (PackBits
// runs of 128 from 2 bytes, LZW strings of 4096 bytes from a 9-bit code, deflate's 1032:1), or 0
// where no useful bound exists.
uint64_t maxExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;
        case COMPRESSION_LZW: return 4096;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return 1100;
        default: return 0;
    }
}

// The strips or tiles inside the file must be able to hold the picture's samples. A short file
// whose header claims a large picture is refused here, before the picture is allocated.
bool dataCanFill(TIFF* tif, const Layout& l, uint64_t fileSize) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t expansion = maxExpansion(compression);
    const bool tiled = TIFFIsTiled(tif);
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    if (expansion == 0 || !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets ||
        !counts)
        return true;
    uint64_t needed = 0;
    if (!checkedMul(uint64_t(l.width) * l.samples * l.bits / 8, l.height, needed)) return false;
    const uint64_t required = needed / expansion;
    const uint32_t blocks = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t present = 0;
    for (uint32_t i = 0; i < blocks && present < required; ++i)
        if (offsets[i] < fileSize) present += std::min(counts[i], fileSize - offsets[i]);
    return present >= required;
}

template <typename Sample>
void unpremultiply(Sample* pixels, uint64_t count, unsigned channels) {
    constexpr uint64_t max = Sample(~Sample(0));
    for (uint64_t i = 0; i < count; ++i, pixels += channels) {
        const uint64_t alpha = pixels[channels - 1];
        if (alpha == 0 || alpha == max) continue;
        for (unsigned c = 0; c + 1 < channels; ++c)
            pixels[c] = Sample(std::min<uint64_t>(max, (pixels[c] * max + alpha / 2) / alpha));
    }
}

// Copies a decoded block (rows of `blockWidth` pixels holding every sample, or only sample `plane`)
// into the picture with its top-left corner at (x0, y0), clipped to the picture.
void place(const Layout& l, uint8_t* pixels, const uint8_t* block, uint32_t blockWidth, uint32_t blockHeight,
           uint32_t x0, uint32_t y0, int plane) {
    const uint64_t sampleBytes = l.bits / 8, pixelBytes = l.samples * sampleBytes;
    const uint64_t inPixel = plane < 0 ? pixelBytes : sampleBytes;
    const uint32_t columns = std::min(blockWidth, l.width - x0), rows = std::min(blockHeight, l.height - y0);
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* in = block + uint64_t(r) * blockWidth * inPixel;
        uint8_t* out = pixels + (uint64_t(y0 + r) * l.width + x0) * pixelBytes;
        if (plane < 0) {
            std::memcpy(out, in, columns * pixelBytes);
            continue;
        }
        for (uint32_t c = 0; c < columns; ++c)
            std::memcpy(out + c * pixelBytes + plane * sampleBytes, in + c * sampleBytes, sampleBytes);
    }
}

void readTiles(TIFF* tif, const Layout& l, uint8_t* pixels, Memory& memory) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    uint64_t expected = 0;
    if (tileWidth == 0 || tileHeight == 0 ||
        !checkedMul(uint64_t(tileWidth) * tileHeight, l.bits / 8, expected) ||
        !checkedMul(expected, planes == 1 ? l.samples : 1, expected) ||
        expected > uint64_t(maxSingleAllocation) || uint64_t(TIFFTileSize64(tif)) != expected)
        fail(memory, ErrorCode::Damaged, "TIFF tile size mismatch");
    std::vector<uint8_t> tile(expected);
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < l.height; y += tileHeight)
            for (uint32_t x = 0; x < l.width; x += tileWidth) {
                if (TIFFReadTile(tif, tile.data(), x, y, 0, uint16_t(plane)) < 0)
                    fail(memory, ErrorCode::Damaged, "TIFF data could not be read");
                place(l, pixels, tile.data(), tileWidth, tileHeight, x, y, planes == 1 ? -1 : plane);
            }
}

void readStrips(TIFF* tif, const Layout& l, uint8_t* pixels, Memory& memory) {
    const uint64_t sampleBytes = l.bits / 8;
    const uint64_t stride = uint64_t(l.width) * l.samples * sampleBytes;
    if (l.planar == PLANARCONFIG_CONTIG) {
        if (uint64_t(TIFFScanlineSize64(tif)) != stride)
            fail(memory, ErrorCode::Damaged, "TIFF row size mismatch");
        for (uint32_t y = 0; y < l.height; ++y)
            if (TIFFReadScanline(tif, pixels + y * stride, y, 0) < 0)
                fail(memory, ErrorCode::Damaged, "TIFF data could not be read");
        return;
    }
    const uint64_t planeStride = uint64_t(l.width) * sampleBytes;
    if (uint64_t(TIFFScanlineSize64(tif)) != planeStride)
        fail(memory, ErrorCode::Damaged, "TIFF row size mismatch");
    std::vector<uint8_t> row(planeStride);
    for (uint16_t plane = 0; plane < l.samples; ++plane)
        for (uint32_t y = 0; y < l.height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, plane) < 0)
                fail(memory, ErrorCode::Damaged, "TIFF data could not be read");
            place(l, pixels, row.data(), l.width, 1, 0, y, plane);
        }
}

// Uncompressed strips in the host's byte order hold the picture's rows exactly as it keeps them:
// they are appended straight from the input, with no zero fill first and no pass through libtiff.
// False, with nothing appended, when the file is laid out otherwise or a strip lies outside it.
bool appendStoredStrips(TIFF* tif, const Layout& l, ByteView input, std::vector<uint8_t>& out) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE || TIFFIsTiled(tif) || l.planar != PLANARCONFIG_CONTIG ||
        (l.bits != 8 && TIFFIsByteSwapped(tif)))
        return false;
    const uint64_t stride = uint64_t(l.width) * l.samples * (l.bits / 8);
    uint32_t rowsPerStrip = 0;
    uint64_t* offsets = nullptr;
    if (uint64_t(TIFFScanlineSize64(tif)) != stride ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) ||
        !TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) || !offsets || rowsPerStrip == 0)
        return false;
    const uint64_t rows = std::min(rowsPerStrip, l.height);
    const uint64_t strips = (uint64_t(l.height) + rows - 1) / rows;
    if (TIFFNumberOfStrips(tif) < strips) return false;
    for (uint64_t i = 0; i < strips; ++i)
        if (!fits(offsets[i], std::min(rows, l.height - i * rows) * stride, input.size())) return false;
    out = bytesToFill(stride * l.height);
    for (uint64_t i = 0; i < strips; ++i) {
        const uint8_t* strip = input.data() + offsets[i];
        out.insert(out.end(), strip, strip + std::min(rows, l.height - i * rows) * stride);
    }
    return true;
}

Image readNative(TIFF* tif, const Layout& l, Memory& memory) {
    Image image;
    image.width = l.width;
    image.height = l.height;
    image.channels = uint8_t(l.samples);
    image.bitDepth = uint8_t(l.bits);
    image.frames.resize(1);
    if (!appendStoredStrips(tif, l, memory.input, image.frames[0].data)) {
        image = makeImage(l.width, l.height, uint8_t(l.samples), uint8_t(l.bits));
        uint8_t* pixels = image.frames[0].data.data();
        if (TIFFIsTiled(tif))
            readTiles(tif, l, pixels, memory);
        else
            readStrips(tif, l, pixels, memory);
    }
    uint8_t* pixels = image.frames[0].data.data();
    if (l.associatedAlpha && (l.samples == 2 || l.samples == 4)) {
        const uint64_t count = uint64_t(l.width) * l.height;
        if (l.bits == 8)
            unpremultiply(pixels, count, l.samples);
        else
            unpremultiply(reinterpret_cast<uint16_t*>(pixels), count, l.samples);
    }
    return image;
}

// libtiff's RGBA reader handles every other layout (palette, 1-bit, YCbCr, CMYK, JPEG...).
// It gives premultiplied 8-bit RGBA; the result keeps only the channels the file has.
Image readRgba(TIFF* tif, const Layout& l, Memory& memory) {
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why)) throw ImageError(ErrorCode::Unsupported, std::string("TIFF: ") + why);
    Image image = makeImage(l.width, l.height, 4);
    uint8_t* pixels = image.frames[0].data.data();
    // Asking for the file's own orientation makes libtiff leave the rows as stored.
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, reinterpret_cast<uint32_t*>(pixels), l.orientation,
                                   1))
        fail(memory, ErrorCode::Damaged, "TIFF data could not be read");
    const uint64_t count = uint64_t(l.width) * l.height;
    if constexpr (std::endian::native == std::endian::big) {
        auto* words = reinterpret_cast<uint32_t*>(pixels);
        for (uint64_t i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
    }
    const bool alpha = l.extraCount > 0;
    const bool grey = (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) &&
                      l.samples - l.extraCount == 1;
    if (alpha) unpremultiply(pixels, count, 4);
    const uint8_t channels = uint8_t((grey ? 1 : 3) + (alpha ? 1 : 0));
    if (channels == 4) return image;
    // Compact in place, front to back: each output pixel sits at or before its input.
    uint8_t* out = pixels;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* in = pixels + i * 4;
        if (grey)
            *out++ = in[0];
        else
            out = std::copy(in, in + 3, out);
        if (alpha) *out++ = in[3];
    }
    image.channels = channels;
    image.frames[0].data.resize(image.frameBytes());
    image.frames[0].data.shrink_to_fit();
    return image;
}

// The first frame with palette entries written out as `channels` samples.
std::vector<uint8_t> expandPalette(const Image& image) {
    const auto& palette = *image.palette;
    const auto& indices = image.frames[0].data;
    const uint64_t count = uint64_t(image.width) * image.height;
    std::vector<uint8_t> out(count * image.channels);
    for (uint64_t i = 0; i < count; ++i) {
        const PaletteEntry e = indices[i] < palette.size() ? palette[indices[i]] : PaletteEntry{};
        const uint8_t rgba[4] = {e.r, e.g, e.b, e.a};
        std::memcpy(out.data() + i * image.channels, rgba, image.channels);
    }
    return out;
}

}  // namespace

std::optional<Image> decodeTiff(ByteView bytes) {
    if (!isTiff(bytes)) return std::nullopt;
    Memory memory;
    memory.input = bytes;
    TiffHandle tif = open(memory, "r");
    if (!tif) fail(memory, ErrorCode::Damaged, "TIFF header could not be read");
    const Layout layout = layoutOf(tif.get());
    checkBudget(layout.width, layout.height, std::min<uint16_t>(layout.samples, 4), layout.bits > 8 ? 2 : 1,
                1, bytes.size());
    if (!dataCanFill(tif.get(), layout, bytes.size()))
        fail(Memory{}, ErrorCode::Damaged, "TIFF data ends early");
    Image image =
        readsNatively(layout) ? readNative(tif.get(), layout, memory) : readRgba(tif.get(), layout, memory);
    image.orientation = layout.orientation;
    return image;
}

Bytes encodeTiff(const Image& image) {
    if (image.frames.empty() || image.width == 0 || image.height == 0)
        throw ImageError(ErrorCode::Invalid, "TIFF encoder got a picture without pixels");
    if (image.channels < 1 || image.channels > 4 || (image.bitDepth != 8 && image.bitDepth != 16))
        throw ImageError(ErrorCode::Invalid, "TIFF encoder got an unknown sample layout");
    if (image.frames[0].data.size() < image.frameBytes())
        throw ImageError(ErrorCode::Invalid, "TIFF encoder got a frame shorter than its picture");

    const std::vector<uint8_t> expanded = image.hasPalette() ? expandPalette(image) : std::vector<uint8_t>();
    const uint8_t* samples = image.hasPalette() ? expanded.data() : image.frames[0].data.data();
    const uint16_t bits = image.hasPalette() ? 8 : image.bitDepth;
    const uint64_t size = uint64_t(image.width) * image.height * image.channels * (bits / 8);

    Bytes out = bytesToFill(size + 4096);
    Memory memory;
    memory.output = &out;
    TiffHandle tif = open(memory, size > classicTiffLimit ? "w8" : "w");
    if (!tif) fail(memory, ErrorCode::Invalid, "TIFF writer could not start");
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(image.channels));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, image.channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, image.height);
    if (image.channels == 2 || image.channels == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    if (image.orientation > 1 && image.orientation <= 8)
        TIFFSetField(t, TIFFTAG_ORIENTATION, image.orientation);
    // Uncompressed samples in the host's byte order are already the strip as stored: written raw,
    // they go from the picture to the output without passing through libtiff's buffer.
    if (TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(samples), tmsize_t(size)) < 0)
        fail(memory, ErrorCode::Invalid, "TIFF data could not be written");
    if (!TIFFFlush(t)) fail(memory, ErrorCode::Invalid, "TIFF directory could not be written");
    tif.reset();
    return out;
}

}  // namespace imaging
