#include "imaging/png_decoder.h"

#include <algorithm>
#include <memory>
#include <string>

#include <spng.h>

#include "imaging/apng.h"
#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/memory_hints.h"
#include "imaging/png_chunks.h"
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
    const ErrorCode code = rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT ? ErrorCode::TooLarge : ErrorCode::Damaged;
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

}  // namespace

Image decodeStill(ByteView bytes) {
    Context ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) throw std::bad_alloc();
    check(spng_set_image_limits(ctx.get(), uint32_t(maxDimension), uint32_t(maxDimension)));
    check(spng_set_chunk_limits(ctx.get(), chunkSizeLimit, chunkCacheLimit));
    check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));

    spng_ihdr ihdr{};
    check(spng_get_ihdr(ctx.get(), &ihdr));
    spng_trns trns{};
    const int trnsRc = spng_get_trns(ctx.get(), &trns);
    if (trnsRc != 0 && trnsRc != SPNG_ECHUNKAVAIL) fail(trnsRc);
    const bool hasTrns = trnsRc == 0;
    const uint32_t depth = ihdr.bit_depth;

    Image image;
    image.width = ihdr.width;
    image.height = ihdr.height;
    image.bitDepth = depth == 16 ? 16 : 8;
    uint32_t storedChannels = 1;
    switch (ihdr.color_type) {
        case Grey: image.channels = hasTrns ? 2 : 1; break;
        case GreyAlpha: image.channels = 2, storedChannels = 2; break;
        case Rgb: image.channels = hasTrns ? 4 : 3, storedChannels = 3; break;
        case Rgba: image.channels = 4, storedChannels = 4; break;
        case Indexed: {
            spng_plte plte{};
            check(spng_get_plte(ctx.get(), &plte));
            std::vector<PaletteEntry> palette(plte.n_entries);
            for (uint32_t i = 0; i < plte.n_entries; ++i)
                palette[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue, 255};
            if (hasTrns)
                for (uint32_t i = 0; i < std::min<uint32_t>(trns.n_type3_entries, plte.n_entries); ++i)
                    palette[i].a = trns.type3_alpha[i];
            const bool translucent = std::any_of(palette.begin(), palette.end(), [](auto& e) { return e.a != 255; });
            image.channels = translucent ? 4 : 3;
            image.palette = std::move(palette);
            break;
        }
        default: throw ImageError(ErrorCode::Damaged, "PNG: unknown colour type");
    }

    const uint32_t outSamples = image.hasPalette() ? 1 : image.channels;
    checkBudget(image.width, image.height, outSamples, image.bitDepth / 8);
    size_t rawSize = 0;
    check(spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &rawSize));
    const size_t stride = rawSize / image.height;
    image.frames.resize(1);
    std::vector<uint8_t>& out = image.frames[0].data;
    out.reserve(image.frameBytes());
    detail::adviseHugePages(out.data(), out.capacity());

    // One stored row (as libspng gives it for SPNG_FMT_PNG: packed below 8 bits, 16-bit native) in
    // the picture's layout, appended to the frame.
    const bool direct = depth >= 8 && outSamples == storedChannels;
    const uint32_t sampleBytes = image.bitDepth / 8;
    const uint32_t scale = depth < 8 ? 255u / ((1u << depth) - 1) : 1;
    auto appendRow = [&](const uint8_t* row) {
        if (direct) {
            out.insert(out.end(), row, row + stride);
            return;
        }
        for (uint32_t x = 0; x < image.width; ++x) {
            if (depth < 8) {
                const uint8_t v = packedSample(row, x, depth);
                out.push_back(image.hasPalette() ? v : uint8_t(v * scale));
                if (image.channels == 2) out.push_back(v == trns.gray ? 0 : 255);
                continue;
            }
            // 8 or 16 bits with a colour key: the colour, then alpha from the key.
            const uint8_t* px = row + size_t(x) * storedChannels * sampleBytes;
            out.insert(out.end(), px, px + storedChannels * sampleBytes);
            auto sample = [&](uint32_t c) { return detail::loadSample(px + c * sampleBytes, sampleBytes); };
            const bool keyed = storedChannels == 1
                                   ? sample(0) == trns.gray
                                   : sample(0) == trns.red && sample(1) == trns.green && sample(2) == trns.blue;
            uint8_t alpha[2];
            detail::storeSample(alpha, sampleBytes, keyed ? 0 : uint16_t(detail::sampleMax(image.bitDepth)));
            out.insert(out.end(), alpha, alpha + sampleBytes);
        }
    };

    if (ihdr.interlace_method == SPNG_INTERLACE_NONE) {
        // Row by row, so that memory grows with the data actually there: a short file claiming a big
        // picture fails before it has touched the whole frame.
        check(spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE));
        std::vector<uint8_t> row(stride);
        for (;;) {
            const int rc = spng_decode_row(ctx.get(), row.data(), row.size());
            if (rc != 0 && rc != SPNG_EOI) fail(rc);
            appendRow(row.data());
            if (rc == SPNG_EOI) break;
        }
    } else {
        // Adam7 passes fill rows out of order: decode the whole picture, then convert it.
        std::vector<uint8_t> raw(rawSize);
        check(spng_decode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_PNG, 0));
        for (uint32_t y = 0; y < image.height; ++y) appendRow(raw.data() + size_t(y) * stride);
    }
    if (out.size() != image.frameBytes()) throw ImageError(ErrorCode::Damaged, "PNG: wrong number of rows");

    // Reads the chunks after the image data, which also checks the last IDAT's CRC.
    check(spng_decode_chunks(ctx.get()));

    if (image.hasPalette()) {
        // Indices past the palette are a fault of the file; show them as opaque black rather than let
        // them reach code that looks entries up.
        const uint8_t highest = *std::max_element(out.begin(), out.end());
        if (highest >= image.palette->size()) image.palette->resize(size_t(highest) + 1, PaletteEntry{0, 0, 0, 255});
    }
    return image;
}

}  // namespace png

std::optional<Image> decodePng(ByteView bytes) {
    if (!png::hasSignature(bytes)) return std::nullopt;
    if (std::optional<apng::Animation> animation = apng::readAnimation(bytes); animation && !animation->isStill())
        return apng::composeAnimation(bytes, *animation);
    return png::decodeStill(bytes);
}

}  // namespace imaging
