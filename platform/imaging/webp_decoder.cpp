/*
 * Decodes WebP data into an Image. decodeWebP declines anything without the RIFF/WEBP signature
 * and rejects data shorter than its RIFF header announces. It then reads the header features and
 * sends animations to decodeAnimation and stills to decodeStill. Both paths call checkBudget
 * before any pixel buffer is made, and every failure leaves through fail as an ImageError.
 */
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/limits.h"

namespace imaging {

namespace {

bool isWebP(ByteView b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

// Only an unsupported feature is reported as Unsupported; every other status becomes Damaged,
// including missing data and an invalid parameter.
[[noreturn]] void fail(VP8StatusCode status, const char* what) {
    const ErrorCode code =
        status == VP8_STATUS_UNSUPPORTED_FEATURE ? ErrorCode::Unsupported : ErrorCode::Damaged;
    throw ImageError(code, std::string("WebP: ") + what);
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// libwebp reads headers from partial data, so a cut-off file passes its header checks and fails only
// while decoding, after the picture has been allocated. Every chunk the RIFF header announces must
// be present (and a lossy still's first partition inside its chunk) before anything is allocated.
bool complete(ByteView b) {
    // The RIFF size counts from byte 8, so the file ends at that size plus 8; bytes past that end
    // are not examined.
    const uint64_t end = uint64_t(le32(b.data() + 4)) + 8;
    if (end > b.size()) return false;
    for (uint64_t at = 12; at < end;) {
        if (!fits(at, 8, end)) return false;
        const uint64_t size = le32(b.data() + at + 4);
        if (!fits(at + 8, size, end)) return false;
        // A lossy frame opens with a 3-byte tag whose bits 5 to 23 give the first partition's
        // length, which follows 10 bytes of tag, start code and size. Tag bytes 0x50 0x02 0x00
        // give 0x250 >> 5 = 18, so the chunk must hold at least 28 bytes.
        if (std::memcmp(b.data() + at, "VP8 ", 4) == 0 && size >= 10) {
            const uint8_t* tag = b.data() + at + 8;
            const uint64_t firstPartition =
                (uint64_t(tag[0]) | uint64_t(tag[1]) << 8 | uint64_t(tag[2]) << 16) >> 5;
            if (!fits(10, firstPartition, size)) return false;
        }
        // Chunk payloads are padded to an even length: a 5-byte chunk advances 8 + 5 + 1 = 14
        // bytes.
        at += 8 + size + (size & 1);
    }
    return true;
}

Image decodeStill(ByteView bytes, const WebPBitstreamFeatures& features) {
    checkBudget(uint32_t(features.width), uint32_t(features.height), features.has_alpha ? 4 : 3, 1, 1,
                bytes.size());
    Image image = makeImage(uint32_t(features.width), uint32_t(features.height), features.has_alpha ? 4 : 3);
    Frame& frame = image.frames[0];
    // The decoder writes rows straight into the frame buffer, packed with no padding between them.
    const int stride = features.width * image.channels;
    const uint8_t* done =
        features.has_alpha
            ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), frame.data.data(), frame.data.size(), stride)
            : WebPDecodeRGBInto(bytes.data(), bytes.size(), frame.data.data(), frame.data.size(), stride);
    if (!done) fail(VP8_STATUS_BITSTREAM_ERROR, "picture data is damaged");
    return image;
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

Image decodeAnimation(ByteView bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    // The canvas and the frame count are checked here: the animation decoder allocates its canvas
    // (and a second one for disposal) from the header alone.
    uint32_t width = 0, height = 0, frames = 0, loops = 0;
    {
        // The demuxer lives only in this block, so it is freed before the animation decoder is
        // made.
        std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
        if (!demux) fail(VP8_STATUS_BITSTREAM_ERROR, "animation container is damaged");
        width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
        height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
        frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
        loops = WebPDemuxGetI(demux.get(), WEBP_FF_LOOP_COUNT);
    }
    if (frames == 0) fail(VP8_STATUS_BITSTREAM_ERROR, "animation has no frames");
    checkBudget(width, height, 4, 1, frames, bytes.size());

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) fail(VP8_STATUS_INVALID_PARAM, "decoder version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder) fail(VP8_STATUS_BITSTREAM_ERROR, "animation is damaged");

    Image image = makeImage(width, height, 4, 8, frames);
    image.loopCount = loops;
    int previous = 0;
    for (Frame& frame : image.frames) {
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
            fail(VP8_STATUS_BITSTREAM_ERROR, "animation frame is damaged");
        // The decoder's canvas is overwritten by its next call, so each full RGBA canvas is copied
        // out now.
        std::memcpy(frame.data.data(), canvas, frame.data.size());
        // Timestamps are frame end times, so durations are their differences: 100 and 150 give 100
        // ms and 50 ms. A timestamp that does not grow gives 0.
        frame.durationMs = uint32_t(timestamp > previous ? timestamp - previous : 0);
        previous = timestamp;
    }
    return image;
}

}  // namespace

std::optional<Image> decodeWebP(ByteView bytes) {
    if (!isWebP(bytes)) return std::nullopt;
    if (!complete(bytes)) fail(VP8_STATUS_NOT_ENOUGH_DATA, "data ends early");
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) fail(status, "header is damaged");
    if (features.has_animation) return decodeAnimation(bytes);
    return decodeStill(bytes, features);
}

}  // namespace imaging
