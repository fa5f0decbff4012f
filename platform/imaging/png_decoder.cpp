#include "imaging/png_decoder.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <spng.h>

#include "imaging/apng.h"
#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/png_chunks.h"
#include "imaging/png_unfilter.h"
#include "imaging/samples.h"

namespace imaging {

namespace png {

namespace {

// Ancillary chunks that libspng keeps (text, ICC profiles, ...) are capped; image data is streamed
// from the caller's buffer and not affected.
constexpr size_t chunkSizeLimit = 16u << 20;
constexpr size_t chunkCacheLimit = 64u << 20;

enum ColorType : uint8_t { Grey = 0, Rgb = 2, Indexed = 3, GreyAlpha = 4, Rgba = 6 };

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

[[noreturn]] void fail(int rc) {
    const ErrorCode code =
        rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT ? ErrorCode::TooLarge : ErrorCode::Damaged;
    throw ImageError(code, std::string("PNG: ") + spng_strerror(rc));
}

void check(int rc) {
    if (rc != 0) fail(rc);
}

// Sample `i` of a row packed at `depth` bits (1, 2, 4 or 8), most significant bits first.
uint8_t packedSample(const uint8_t* row, uint32_t i, uint32_t depth) {
    if (depth == 8) return row[i];
    const uint32_t bit = i * depth;
    const uint32_t shift = 8 - depth - (bit & 7);
    return uint8_t((row[bit >> 3] >> shift) & ((1u << depth) - 1));
}

// The picture's layout as stored (after unfiltering) and how a stored row becomes a row of the frame.
struct RowFormat {
    uint32_t width = 0;
    uint32_t depth = 0;           // bits per stored sample
    uint32_t storedChannels = 1;  // samples per stored pixel
    uint32_t channels = 1;        // samples per frame pixel (1 for a palette picture)
    bool palette = false;
    spng_trns trns{};

    uint32_t sampleBytes() const { return depth == 16 ? 2 : 1; }
    // No conversion: the stored row, in native byte order, is the frame's row.
    bool direct() const { return depth >= 8 && channels == storedChannels; }
    size_t storedRowBytes() const { return (size_t(width) * storedChannels * depth + 7) / 8; }
    size_t frameRowBytes() const { return size_t(width) * channels * sampleBytes(); }
    void convert(const uint8_t* stored, uint8_t* out) const;
};

// Converts a stored row (packed below 8 bits, 16-bit samples in native order) that is not direct: packed
// grey scaled to 8 bits, packed indices widened, a colour key turned into alpha. From the last pixel to
// the first, reading each pixel before writing it, so that `out` may start at or after `stored` in the
// same buffer.
void RowFormat::convert(const uint8_t* stored, uint8_t* out) const {
    const uint32_t bytes = sampleBytes();
    const uint32_t scale = depth < 8 ? 255u / ((1u << depth) - 1) : 1;
    for (uint32_t x = width; x-- > 0;) {
        uint8_t* px = out + size_t(x) * channels * bytes;
        if (depth < 8) {
            const uint8_t v = packedSample(stored, x, depth);
            if (channels == 2) px[1] = v == trns.gray ? 0 : 255;
            px[0] = palette ? v : uint8_t(v * scale);
            continue;
        }
        // 8 or 16 bits with a colour key: the colour, then alpha from the key.
        uint16_t sample[3] = {};
        for (uint32_t c = 0; c < storedChannels; ++c)
            sample[c] = detail::loadSample(stored + (size_t(x) * storedChannels + c) * bytes, bytes);
        const bool keyed = storedChannels == 1
                               ? sample[0] == trns.gray
                               : sample[0] == trns.red && sample[1] == trns.green && sample[2] == trns.blue;
        for (uint32_t c = 0; c < storedChannels; ++c) detail::storeSample(px + c * bytes, bytes, sample[c]);
        detail::storeSample(px + storedChannels * bytes, bytes,
                            keyed ? 0 : uint16_t(detail::sampleMax(depth)));
    }
}

bool isCritical(uint32_t type) {
    return (type & 0x20000000u) == 0;
}

// The image data of a plainly well-formed file: the IDAT chunks that follow each other from the first
// one, every CRC right, and after them only ancillary chunks that libspng reads or skips without error,
// then an intact IEND. Nothing for anything else, which is left to libspng to judge.
std::optional<std::vector<ByteView>> plainImageData(ByteView bytes) {
    std::vector<ByteView> parts;
    size_t trailingBytes = 0;
    ChunkReader reader(bytes);
    for (;;) {
        std::optional<Chunk> chunk;
        try {
            chunk = reader.next();
        } catch (const ImageError&) {
            return std::nullopt;  // cut short
        }
        if (!chunk) return std::nullopt;
        if (chunk->type == chunkType("IDAT")) {
            if (trailingBytes > 0 || !crcMatches(*chunk)) return std::nullopt;
            parts.push_back(chunk->data);
            continue;
        }
        if (parts.empty()) continue;  // before the image data: libspng has read these
        if (chunk->type == chunkType("IEND")) {
            if (!crcMatches(*chunk)) return std::nullopt;
            return parts;
        }
        trailingBytes += chunk->whole.size();
        if (isCritical(chunk->type) || chunk->data.size() > chunkSizeLimit || trailingBytes > chunkCacheLimit)
            return std::nullopt;
    }
}

using Decompressor = std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>;

// Inflates the whole zlib stream at once into `out`, sized to the stored rows with their filter bytes,
// and unfilters it in place, the rows moved to the front over the filter bytes. Then converts the rows
// and sizes `out` to the frame. False, with `out` released, when the data is not plainly whole: libspng
// then decides, and gives its own error or picture.
bool decodeRowsAtOnce(ByteView bytes, const RowFormat& format, uint32_t height, Bytes& out) {
    const std::optional<std::vector<ByteView>> parts = plainImageData(bytes);
    if (!parts) return false;
    size_t compressedSize = 0;
    for (ByteView part : *parts) compressedSize += part.size();
    const size_t rowBytes = format.storedRowBytes();
    const uint64_t filteredSize = uint64_t(height) * (rowBytes + 1);
    const uint64_t frameSize = uint64_t(height) * format.frameRowBytes();
    // Deflate expands at most 1032 times: a short stream claiming a big picture is left to libspng's row
    // by row decoding, which fails before it has touched the frame.
    if (filteredSize / 1032 > compressedSize + 64) return false;

    // One IDAT is inflated where it lies; several are gathered first.
    Bytes gathered;
    ByteView stream = parts->front();
    if (parts->size() > 1) {
        gathered = bytesToFill(compressedSize);
        for (ByteView part : *parts) gathered.insert(gathered.end(), part.begin(), part.end());
        stream = gathered;
    }
    out = bytesToFill(std::max(filteredSize, frameSize));
    out.resize(filteredSize);
    Decompressor decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decompressor) throw std::bad_alloc();
    // Asking for the bytes consumed lets bytes follow the end of the stream, which libspng ignores too.
    size_t consumed = 0, inflated = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(
        decompressor.get(), stream.data(), stream.size(), out.data(), out.size(), &consumed, &inflated);
    gathered = Bytes();
    if (rc != LIBDEFLATE_SUCCESS || inflated != filteredSize) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }

    uint8_t* data = out.data();
    if (!unfilterInPlace(data, rowBytes, height,
                         std::max<uint32_t>(1, format.storedChannels * format.depth / 8)))
        throw ImageError(ErrorCode::Damaged, "PNG: invalid scanline filter");
    if (format.depth == 16) bigEndianToNative16(data, size_t(height) * rowBytes / 2);

    if (!format.direct()) {
        // Every conversion widens the row: from the last row to the first, each lands at or after its
        // source and only over rows already converted.
        out.resize(std::max(filteredSize, frameSize));
        data = out.data();
        const size_t frameRowBytes = format.frameRowBytes();
        for (uint32_t y = height; y-- > 0;)
            format.convert(data + size_t(y) * rowBytes, data + size_t(y) * frameRowBytes);
    }
    out.resize(frameSize);
    return true;
}

// Decodes the rows with libspng, for interlaced pictures and whatever the at-once path leaves to it,
// appending each row to `out` in the frame's layout. Raises libspng's errors.
void decodeRowsWithLibspng(spng_ctx* ctx, const RowFormat& format, uint32_t height, bool interlaced,
                           Bytes& out) {
    size_t rawSize = 0;
    check(spng_decoded_image_size(ctx, SPNG_FMT_PNG, &rawSize));
    const size_t stride = rawSize / height;
    const size_t frameRowBytes = format.frameRowBytes();
    // Touched only as rows arrive: this path also takes the files whose data may end long before the
    // rows they claim.
    out = reservedBytes(size_t(height) * frameRowBytes);

    // One row as libspng gives it for SPNG_FMT_PNG (packed below 8 bits, 16-bit native), appended.
    auto appendRow = [&](const uint8_t* row) {
        if (format.direct()) {
            out.insert(out.end(), row, row + stride);
            return;
        }
        const size_t end = out.size();
        out.resize(end + frameRowBytes);
        format.convert(row, out.data() + end);
    };

    if (!interlaced) {
        // Row by row, so that memory grows with the data actually there: a short file claiming a big
        // picture fails before it has touched the whole frame.
        check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE));
        std::vector<uint8_t> row(stride);
        for (;;) {
            const int rc = spng_decode_row(ctx, row.data(), row.size());
            if (rc != 0 && rc != SPNG_EOI) fail(rc);
            appendRow(row.data());
            if (rc == SPNG_EOI) break;
        }
    } else {
        // Adam7 passes fill rows out of order: decode the whole picture, then convert it.
        std::vector<uint8_t> raw(rawSize);
        check(spng_decode_image(ctx, raw.data(), raw.size(), SPNG_FMT_PNG, 0));
        for (uint32_t y = 0; y < height; ++y) appendRow(raw.data() + size_t(y) * stride);
    }
    if (out.size() != size_t(height) * frameRowBytes)
        throw ImageError(ErrorCode::Damaged, "PNG: wrong number of rows");

    // Reads the chunks after the image data, which also checks the last IDAT's CRC.
    check(spng_decode_chunks(ctx));
}

}  // namespace

Image decodeStill(ByteView bytes) {
    Context ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) throw std::bad_alloc();
    check(spng_set_image_limits(ctx.get(), uint32_t(maxDimension), uint32_t(maxDimension)));
    check(spng_set_chunk_limits(ctx.get(), chunkSizeLimit, chunkCacheLimit));
    check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));

    spng_ihdr ihdr{};
    check(spng_get_ihdr(ctx.get(), &ihdr));
    RowFormat format;
    const int trnsRc = spng_get_trns(ctx.get(), &format.trns);
    if (trnsRc != 0 && trnsRc != SPNG_ECHUNKAVAIL) fail(trnsRc);
    const bool hasTrns = trnsRc == 0;
    const spng_trns& trns = format.trns;
    format.width = ihdr.width;
    format.depth = ihdr.bit_depth;

    Image image;
    image.width = ihdr.width;
    image.height = ihdr.height;
    image.bitDepth = format.depth == 16 ? 16 : 8;
    switch (ihdr.color_type) {
        case Grey: image.channels = hasTrns ? 2 : 1; break;
        case GreyAlpha: image.channels = 2, format.storedChannels = 2; break;
        case Rgb: image.channels = hasTrns ? 4 : 3, format.storedChannels = 3; break;
        case Rgba: image.channels = 4, format.storedChannels = 4; break;
        case Indexed: {
            spng_plte plte{};
            check(spng_get_plte(ctx.get(), &plte));
            std::vector<PaletteEntry> palette(plte.n_entries);
            for (uint32_t i = 0; i < plte.n_entries; ++i)
                palette[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue, 255};
            if (hasTrns)
                for (uint32_t i = 0; i < std::min<uint32_t>(trns.n_type3_entries, plte.n_entries); ++i)
                    palette[i].a = trns.type3_alpha[i];
            const bool translucent =
                std::any_of(palette.begin(), palette.end(), [](auto& e) { return e.a != 255; });
            image.channels = translucent ? 4 : 3;
            image.palette = std::move(palette);
            break;
        }
        default: throw ImageError(ErrorCode::Damaged, "PNG: unknown colour type");
    }
    format.palette = image.hasPalette();
    format.channels = format.palette ? 1 : image.channels;

    checkBudget(image.width, image.height, format.channels, image.bitDepth / 8, 1, bytes.size());
    image.frames.resize(1);
    Bytes& out = image.frames[0].data;
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    if (interlaced || !decodeRowsAtOnce(bytes, format, image.height, out))
        decodeRowsWithLibspng(ctx.get(), format, image.height, interlaced, out);

    if (image.hasPalette()) {
        // Indices past the palette are a fault of the file; show them as opaque black rather than let
        // them reach code that looks entries up.
        const uint8_t highest = *std::max_element(out.begin(), out.end());
        if (highest >= image.palette->size())
            image.palette->resize(size_t(highest) + 1, PaletteEntry{0, 0, 0, 255});
    }
    return image;
}

}  // namespace png

std::optional<Image> decodePng(ByteView bytes) {
    if (!png::hasSignature(bytes)) return std::nullopt;
    if (std::optional<apng::Animation> animation = apng::readAnimation(bytes);
        animation && !animation->isStill())
        return apng::composeAnimation(bytes, *animation);
    return png::decodeStill(bytes);
}

}  // namespace imaging
