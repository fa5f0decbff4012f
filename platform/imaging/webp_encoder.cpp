#include <exception>
#include <string>

#include <webp/encode.h>

#include "imaging/codecs.h"
#include "imaging/error.h"

namespace imaging {

namespace {

// Owns what WebPPictureAlloc and the encoder attach to the picture.
struct Picture {
    WebPPicture p;
    Picture() {
        if (!WebPPictureInit(&p)) throw ImageError(ErrorCode::Invalid, "WebP: encoder version mismatch");
    }
    ~Picture() { WebPPictureFree(&p); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

uint32_t argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return a << 24 | r << 16 | g << 8 | b;
}

// 16-bit samples are reduced by rounding; WebP holds 8 bits a sample.
uint8_t to8(uint8_t v) {
    return v;
}
uint8_t to8(uint16_t v) {
    return uint8_t((uint32_t(v) * 255 + 32767) / 65535);
}

// One row of samples as ARGB words: grey is copied to red, green and blue, missing alpha is opaque.
template <typename Sample, int Channels>
void packRow(const uint8_t* row, uint32_t width, uint32_t* out) {
    const Sample* s = reinterpret_cast<const Sample*>(row);
    for (uint32_t x = 0; x < width; ++x, s += Channels) {
        if constexpr (Channels == 1) out[x] = argb(to8(s[0]), to8(s[0]), to8(s[0]), 255);
        if constexpr (Channels == 2) out[x] = argb(to8(s[0]), to8(s[0]), to8(s[0]), to8(s[1]));
        if constexpr (Channels == 3) out[x] = argb(to8(s[0]), to8(s[1]), to8(s[2]), 255);
        if constexpr (Channels == 4) out[x] = argb(to8(s[0]), to8(s[1]), to8(s[2]), to8(s[3]));
    }
}

using RowPacker = void (*)(const uint8_t*, uint32_t, uint32_t*);

RowPacker rowPacker(const Image& image) {
    static constexpr RowPacker narrow[] = {packRow<uint8_t, 1>, packRow<uint8_t, 2>, packRow<uint8_t, 3>,
                                           packRow<uint8_t, 4>};
    static constexpr RowPacker wide[] = {packRow<uint16_t, 1>, packRow<uint16_t, 2>, packRow<uint16_t, 3>,
                                         packRow<uint16_t, 4>};
    if (image.channels < 1 || image.channels > 4 || (image.bitDepth != 8 && image.bitDepth != 16))
        throw ImageError(ErrorCode::Invalid, "WebP: a picture of " + std::to_string(image.channels) +
                                                 " channels at " + std::to_string(image.bitDepth) +
                                                 " bits cannot be written");
    return (image.bitDepth == 8 ? narrow : wide)[image.channels - 1];
}

// The first frame into the picture's ARGB plane.
void fill(WebPPicture& picture, const Image& image) {
    const uint8_t* data = image.frames.at(0).data.data();
    if (image.hasPalette()) {
        // An index past the palette's end reads as opaque black, as in the other encoders.
        const std::vector<PaletteEntry>& palette = *image.palette;
        uint32_t words[256];
        for (size_t i = 0; i < 256; ++i) {
            const PaletteEntry e = i < palette.size() ? palette[i] : PaletteEntry{};
            words[i] = argb(e.r, e.g, e.b, e.a);
        }
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint8_t* index = data + size_t(y) * image.width;
            uint32_t* out = picture.argb + size_t(y) * picture.argb_stride;
            for (uint32_t x = 0; x < image.width; ++x) out[x] = words[index[x]];
        }
        return;
    }
    const RowPacker pack = rowPacker(image);
    const size_t rowBytes = size_t(image.width) * image.channels * (image.bitDepth / 8);
    for (uint32_t y = 0; y < image.height; ++y)
        pack(data + y * rowBytes, image.width, picture.argb + size_t(y) * picture.argb_stride);
}

// The encoder's output, appended by its writer. No exception may unwind through libwebp: a failed
// append is kept here and the writer tells the encoder to stop.
struct Sink {
    Bytes bytes;
    std::string failure;
};

int write(const uint8_t* data, size_t size, const WebPPicture* picture) {
    Sink& sink = *static_cast<Sink*>(picture->custom_ptr);
    try {
        sink.bytes.insert(sink.bytes.end(), data, data + size);
        return 1;
    } catch (const std::exception& e) {
        sink.failure = e.what();
    } catch (...) {
        sink.failure = "unknown error";
    }
    return 0;
}

[[noreturn]] void fail(const WebPPicture& picture, const Sink& sink) {
    if (!sink.failure.empty())
        throw ImageError(ErrorCode::Resources, "WebP: the result could not be kept: " + sink.failure);
    if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY)
        throw ImageError(ErrorCode::Resources, "WebP: out of memory while encoding");
    throw ImageError(ErrorCode::Invalid,
                     "WebP: the encoder failed (error " + std::to_string(int(picture.error_code)) + ")");
}

// Encodes the first frame of `image`. With `release` (the same picture, handed over by its owner) the
// picture's samples are let go once libwebp holds its own ARGB copy, before the encoder's working
// memory comes on top of them.
Bytes encode(const Image& image, const WebPOptions& options, Image* release) {
    if (image.width == 0 || image.height == 0 || image.width > WEBP_MAX_DIMENSION ||
        image.height > WEBP_MAX_DIMENSION)
        throw ImageError(ErrorCode::Invalid, "WebP: a picture of " + std::to_string(image.width) + " x " +
                                                 std::to_string(image.height) + " does not fit WebP's " +
                                                 std::to_string(WEBP_MAX_DIMENSION) + " pixels a side");
    WebPConfig config;
    if (!WebPConfigInit(&config)) throw ImageError(ErrorCode::Invalid, "WebP: encoder version mismatch");
    config.lossless = 1;
    config.method = options.method;
    config.quality = float(options.effort);
    config.exact = 1;  // the colour of a fully transparent pixel is kept too
    if (!WebPValidateConfig(&config))
        throw ImageError(ErrorCode::Invalid, "WebP: method " + std::to_string(options.method) +
                                                 " and effort " + std::to_string(options.effort) +
                                                 " are out of range");

    Picture picture;
    picture.p.use_argb = 1;
    picture.p.width = int(image.width);
    picture.p.height = int(image.height);
    if (!WebPPictureAlloc(&picture.p))
        throw ImageError(ErrorCode::Resources, "WebP: out of memory for the picture");
    fill(picture.p, image);
    if (release) *release = Image();

    Sink sink;
    picture.p.writer = write;
    picture.p.custom_ptr = &sink;
    if (!WebPEncode(&config, &picture.p)) fail(picture.p, sink);
    return std::move(sink.bytes);
}

}  // namespace

Bytes encodeWebP(const Image& image, const WebPOptions& options) {
    return encode(image, options, nullptr);
}

Bytes encodeWebP(Image&& image, const WebPOptions& options) {
    return encode(image, options, &image);
}

}  // namespace imaging
