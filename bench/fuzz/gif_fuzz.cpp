// libFuzzer target: GIF reading record by record and the frame composition (disposal, transparency,
// clipping, the palette-to-RGBA switch), and the encoder on small results.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/codecs.h"
#include "imaging/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A 30-byte file may declare a canvas of hundreds of megapixels that the budget admits; filling
    // it says nothing new and only slows the search down.
    if (size >= 10 && uint64_t(data[6] | data[7] << 8) * uint64_t(data[8] | data[9] << 8) > (16u << 20))
        return 0;
    std::optional<imaging::Image> image;
    try {
        image = imaging::decodeGif(imaging::ByteView(data, size));
    } catch (const imaging::ImageError&) {
        return 0;
    }
    if (!image) return 0;
    if (image->frames.empty()) __builtin_trap();
    for (const imaging::Frame& frame : image->frames) {
        if (frame.data.size() != image->frameBytes()) __builtin_trap();
        if (image->hasPalette())
            for (uint8_t index : frame.data)
                if (index >= image->palette->size()) __builtin_trap();
    }
    if (uint64_t(image->width) * image->height * image->frames.size() > (1u << 16)) return 0;
    const std::optional<imaging::Image> back = imaging::decodeGif(imaging::encodeGif(*image));
    if (!back || back->frames.size() != image->frames.size()) __builtin_trap();
    return 0;
}
