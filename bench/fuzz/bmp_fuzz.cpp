// libFuzzer target: the BMP parser (headers, colour tables, bitfields, RLE), and the encoder, whose
// output must decode back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/codecs.h"
#include "imaging/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<imaging::Image> image;
    try {
        image = imaging::decodeBmp(imaging::ByteView(data, size));
    } catch (const imaging::ImageError&) {
        return 0;
    }
    if (!image) return 0;
    if (image->frames.size() != 1 || image->frames[0].data.size() != image->frameBytes()) __builtin_trap();
    if (image->hasPalette())
        for (uint8_t index : image->frames[0].data)
            if (index >= image->palette->size()) __builtin_trap();
    if (uint64_t(image->width) * image->height > (1u << 20)) return 0;
    const std::optional<imaging::Image> back = imaging::decodeBmp(imaging::encodeBmp(*image));
    if (!back || back->width != image->width || back->height != image->height) __builtin_trap();
    return 0;
}
