#include "image_converters/image_worker.h"

#include <exception>
#include <iostream>

#include "imaging/transform.h"

namespace {

using imaging::Bytes;
using imaging::Image;

constexpr uint32_t iconSide = 256;

// libwebp's fastest lossless setting: on photographs a quarter smaller than the row's PNG and within
// 7 to 25 % of the default effort's size, in a fifth of its time. Method 1 and up save another 5 %
// for half as much time again and a third more memory.
constexpr imaging::WebPOptions webpLossless{.method = 0, .effort = 0};

// The JPEG decoder never gives nothing: bytes that are not a JPEG raise, so its rows have no
// no-picture case.
std::optional<Image> decode(WorkerDecoder decoder, imaging::ByteView bytes) {
    switch (decoder) {
        case WorkerDecoder::Content: return imaging::decodeImage(bytes);
        case WorkerDecoder::Png: return imaging::decodePng(bytes);
        case WorkerDecoder::Jpeg: return imaging::decodeJpeg(bytes);
        case WorkerDecoder::Bmp: return imaging::decodeBmp(bytes);
        case WorkerDecoder::Tiff: return imaging::decodeTiff(bytes);
        case WorkerDecoder::Gif: return imaging::decodeGif(bytes);
        case WorkerDecoder::Ico: return imaging::decodeIco(bytes);
        case WorkerDecoder::IcoFirstImage: return imaging::decodeIcoFirstImage(bytes);
    }
    return std::nullopt;
}

Image prepare(WorkerBetween between, Image picture) {
    if (between == WorkerBetween::None) return picture;
    Image icon = imaging::resize(picture, iconSide, iconSide, imaging::Interpolation::Average);
    if (between == WorkerBetween::IconWithOpaqueAlpha && icon.channels == 3)
        return imaging::convertChannels(icon, 4);
    return icon;
}

// Takes the picture over so that an encoder that copies the samples into its own form (WebP) can
// free them before it needs its working memory; the others only read it.
Bytes encode(WorkerEncoder encoder, Image&& picture) {
    switch (encoder) {
        case WorkerEncoder::Png: return imaging::encodePng(picture);
        case WorkerEncoder::Jpeg420:
            return imaging::encodeJpeg(picture, {100, imaging::ChromaSubsampling::Yuv420});
        case WorkerEncoder::Jpeg444:
            return imaging::encodeJpeg(picture, {100, imaging::ChromaSubsampling::Yuv444});
        case WorkerEncoder::Bmp: return imaging::encodeBmp(picture);
        case WorkerEncoder::Tiff: return imaging::encodeTiff(picture);
        case WorkerEncoder::Gif: return imaging::encodeGif(picture);
        case WorkerEncoder::Ico: return imaging::encodeIco(picture);
        case WorkerEncoder::WebPLossless: return imaging::encodeWebP(std::move(picture), webpLossless);
    }
    return {};
}

std::optional<Bytes> convert(const ImageWorkerRow& row, Bytes source) {
    std::optional<Image> decoded = decode(row.decoder, source);
    if (!decoded) return std::nullopt;
    // The worker owns its source and its picture: each is let go once the next step has what it
    // needs, so a run holds the source and the pixels, then the pixels and the result, then the
    // result and its copy, never all three at once.
    source = Bytes();
    Image picture = prepare(row.between, std::move(*decoded));
    Bytes encoded = encode(row.encoder, std::move(picture));
    picture = Image();
    if (row.result == WorkerResult::AsEncoded) return encoded;
    Bytes copy = imaging::bytesToFill(encoded.size());
    copy.assign(encoded.begin(), encoded.end());
    return copy;
}

}  // namespace

std::optional<Bytes> runImageWorker(const ImageWorkerRow& row, Bytes source) {
    if (row.failure == WorkerFailure::Raise) return convert(row, std::move(source));
    try {
        return convert(row, std::move(source));
    } catch (const std::exception& error) {
        std::cout << "Conversion Error: " << error.what() << std::endl;
        return std::nullopt;
    }
}
