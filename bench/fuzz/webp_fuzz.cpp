// libFuzzer target: the WebP wrapper, still and animated (canvas and frame-count checks, frame
// copying and timing).
#include <cstddef>
#include <cstdint>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/codecs.h"
#include "imaging/error.h"

namespace {

// Decoded bytes the container claims (canvas times frames). Pictures the budget admits can still
// exceed the fuzzer's memory limit, so those are skipped; the budget has its own tests.
uint64_t claimedBytes(const uint8_t* data, size_t size) {
    const WebPData input{data, size};
    WebPDemuxer* demux = WebPDemux(&input);
    if (!demux) return 0;
    const uint64_t bytes = uint64_t(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)) *
                           WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT) * 4 *
                           std::max<uint32_t>(1, WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT) + 2);
    WebPDemuxDelete(demux);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (claimedBytes(data, size) > (512u << 20)) return 0;
    try {
        const auto image = imaging::decodeWebP(imaging::ByteView(data, size));
        if (!image) return 0;
        for (const imaging::Frame& frame : image->frames)
            if (frame.data.size() != image->frameBytes()) __builtin_trap();
    } catch (const imaging::ImageError&) {
    }
    return 0;
}
