// libFuzzer target: the icon directory and its entries (PNG streams, DIBs with AND masks, sizes that
// lie), and the encoder, whose output must hold one image per frame.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/codecs.h"
#include "imaging/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<imaging::Image> image;
    try {
        image = imaging::decodeIco(imaging::ByteView(data, size));
    } catch (const imaging::ImageError&) {
        return 0;
    }
    if (!image) return 0;
    if (image->frames.empty() || image->channels != 4) __builtin_trap();
    for (const imaging::Frame& frame : image->frames)
        if (frame.data.size() != image->frameBytes()) __builtin_trap();
    if (uint64_t(image->width) * image->height * image->frames.size() > (1u << 18)) return 0;
    const std::optional<imaging::Image> back = imaging::decodeIco(imaging::encodeIco(*image));
    if (!back || back->frames.size() != image->frames.size() || back->width != image->width) __builtin_trap();
    return 0;
}
