#include "imaging/png_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <spng.h>

#include "imaging/apng.h"
#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/png_chunks.h"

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
    image.frames.resize(1);
    std::vector<uint8_t>& out = image.frames[0].data;

    const bool direct = depth >= 8 && outSamples == storedChannels;
    if (direct) {
        out.resize(rawSize);
        check(spng_decode_image(ctx.get(), out.data(), out.size(), SPNG_FMT_PNG, 0));
    } else {
        // Packed samples, or a colour key to turn into alpha: decode as stored, then widen row by row.
        std::vector<uint8_t> raw(rawSize);
        check(spng_decode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_PNG, 0));
        out.resize(image.frameBytes());
        const size_t stride = rawSize / image.height;
        const uint32_t bytes = image.bitDepth / 8;
        const uint32_t scale = depth < 8 ? 255u / ((1u << depth) - 1) : 1;
        uint8_t* dst = out.data();
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint8_t* row = raw.data() + y * stride;
            for (uint32_t x = 0; x < image.width; ++x) {
                if (depth < 8) {
                    const uint8_t v = packedSample(row, x, depth);
                    *dst++ = image.hasPalette() ? v : uint8_t(v * scale);
                    if (image.channels == 2) *dst++ = v == trns.gray ? 0 : 255;
                    continue;
                }
                // 8 or 16 bits with a colour key: copy the colour, then alpha from the key.
                const uint8_t* px = row + size_t(x) * storedChannels * bytes;
                std::copy(px, px + storedChannels * bytes, dst);
                uint16_t s[3] = {};
                for (uint32_t c = 0; c < storedChannels; ++c) {
                    if (bytes == 1) s[c] = px[c];
                    else std::memcpy(&s[c], px + 2 * c, 2);
                }
                const bool keyed = storedChannels == 1 ? s[0] == trns.gray
                                                       : s[0] == trns.red && s[1] == trns.green && s[2] == trns.blue;
                dst += storedChannels * bytes;
                const uint16_t alpha = keyed ? 0 : uint16_t(bytes == 1 ? 255 : 65535);
                if (bytes == 1) *dst = uint8_t(alpha);
                else std::memcpy(dst, &alpha, 2);
                dst += bytes;
            }
        }
    }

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
