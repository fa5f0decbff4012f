#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/image.h"

// Decoders and encoders. Everything here is pure: bytes in, picture or bytes out, no shared state,
// safe to call from any thread at once.
//
// Decoder contract: nothing (std::nullopt) when the bytes are not of the format; ImageError when they
// are but are damaged, or when the picture would exceed the decode budget (imaging/limits.h).
namespace imaging {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// An empty buffer with room for `capacity` bytes. Large buffers are backed by huge pages where the
// system offers them: under virtualisation the first touch of each small page of fresh memory is a
// large share of a big conversion, and each buffer here is written once from start to end.
Bytes reservedBytes(size_t capacity);

// The same for a buffer that is written whole at once (a decoded picture, an encoded file of known
// size): a large one is mapped in a single call instead of one fault per small page as it is written.
Bytes bytesToFill(size_t capacity);

enum class Format { Png, Jpeg, Gif, WebP, Tiff, Bmp, Ico };

// The format the bytes start like, or nothing.
std::optional<Format> detectFormat(ByteView bytes);

// Decode by content: detectFormat, then that format's decoder.
std::optional<Image> decodeImage(ByteView bytes);

std::optional<Image> decodePng(ByteView bytes);  // every frame of an animated PNG, composited
Image decodeJpeg(ByteView bytes);                // never nothing: a non-JPEG raises ImageError
// The same at the smallest DCT scale (n/8) whose picture is at least `minWidth` wide as shown (after
// its orientation); 0 decodes at full size.
Image decodeJpeg(ByteView bytes, uint32_t minWidth);
std::optional<Image> decodeGif(ByteView bytes);  // every frame, composited; a palette picture
std::optional<Image> decodeBmp(ByteView bytes);
std::optional<Image> decodeIco(ByteView bytes);            // one frame per icon image, largest canvas
std::optional<Image> decodeIcoFirstImage(ByteView bytes);  // the directory's first image at its own size
std::optional<Image> decodeTiff(ByteView bytes);           // first directory
std::optional<Image> decodeWebP(ByteView bytes);           // still or animated

enum class ChromaSubsampling { Yuv444, Yuv420 };

struct JpegOptions {
    int quality = 100;
    ChromaSubsampling chroma = ChromaSubsampling::Yuv444;
};

// Lossless WebP: libwebp's `method` (0 fastest to 6 smallest) and its lossless `effort` (0 to 100,
// libwebp's "quality" in lossless mode: more time spent looking for a smaller file).
struct WebPOptions {
    int method = 0;
    int effort = 0;
};

// Encoders write every frame where the format can hold several (PNG, GIF, ICO) and the first
// frame elsewhere. Palette pictures are expanded where the format needs it.
// The row filter: Paeth packs photographs and gradients best; Up (each row less the one above) is
// cheaper to apply and to reverse, and packs flat colour and text as well.
enum class PngFilter { Paeth, Up };

struct PngOptions {
    // Deflate level: 1 to 3 (zlib's fast ones, for bytes decoded again at once) or 4 to 12
    // (libdeflate's).
    int level = 6;
    PngFilter filter = PngFilter::Paeth;
};

Bytes encodePng(const Image& image);  // Paeth filter on every row, deflate level 6; APNG for several frames
Bytes encodePng(const Image& image, const PngOptions& options);
Bytes encodeJpeg(const Image& image, const JpegOptions& options = {});  // baseline, three components
Bytes encodeGif(const Image& image);  // NeuQuant palette (sampling factor 10), Floyd-Steinberg
Bytes encodeBmp(const Image& image);
Bytes encodeTiff(
    const Image& image);              // uncompressed, contiguous, one strip, the picture's channels and depth
Bytes encodeIco(const Image& image);  // one PNG-coded icon image per frame
// Lossless (VP8L), with alpha when the picture has any; every colour kept exactly, also under full
// transparency; grey widened to RGB, 16-bit samples rounded to 8 bits; at most 16383 pixels a side.
Bytes encodeWebP(const Image& image, const WebPOptions& options = {});
// The same, for a picture handed over: its samples are freed as soon as the encoder has its own copy
// of them, which takes 3 to 4 bytes a pixel off the peak. The picture is left empty.
Bytes encodeWebP(Image&& image, const WebPOptions& options = {});

}  // namespace imaging
