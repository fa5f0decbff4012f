// Arbitrary bytes into the PNG decoder, with the animation paths in reach: inputs that do not start
// with the PNG signature get one, and every picture decoded is checked for a consistent shape.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/codecs.h"
#include "imaging/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> bytes;
    if (size < 8 || std::memcmp(data, signature, 8) != 0) bytes.assign(signature, signature + 8);
    bytes.insert(bytes.end(), data, data + size);
    try {
        if (std::optional<imaging::Image> image = imaging::decodePng(bytes)) {
            if (image->frames.empty()) std::abort();
            for (const imaging::Frame& frame : image->frames)
                if (frame.data.size() != image->frameBytes()) std::abort();
        }
    } catch (const imaging::ImageError&) {
    }
    return 0;
}
