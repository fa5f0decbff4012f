// libFuzzer target: the JPEG decoder (scan and warning caps, CMYK, EXIF), and the encoder on
// whatever the decoder gives.
#include <cstddef>
#include <cstdint>

#include "imaging/codecs.h"
#include "imaging/error.h"

namespace {

// Pixels a frame header claims, or 0 when there is none. Pictures the budget admits can still
// exceed the fuzzer's memory limit, so those are skipped; the budget itself has its own tests.
uint64_t claimedPixels(const uint8_t* data, size_t size) {
    for (size_t at = 2; at + 9 <= size;) {
        if (data[at] != 0xff) return 0;
        const uint8_t marker = data[at + 1];
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return uint64_t(data[at + 5] << 8 | data[at + 6]) * uint64_t(data[at + 7] << 8 | data[at + 8]);
        at += 2 + length;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (claimedPixels(data, size) > (64u << 20)) return 0;
    try {
        const imaging::Image image = imaging::decodeJpeg(imaging::ByteView(data, size));
        if (uint64_t(image.width) * image.height <= (1u << 20)) {
            const imaging::Bytes again =
                imaging::encodeJpeg(image, {100, imaging::ChromaSubsampling::Yuv420});
            const imaging::Image back = imaging::decodeJpeg(again);
            if (back.width != image.width || back.height != image.height) __builtin_trap();
        }
    } catch (const imaging::ImageError&) {
    }
    return 0;
}
