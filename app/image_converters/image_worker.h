#pragma once

#include <optional>
#include <string_view>

#include "imaging/codecs.h"

// The one generic worker behind every image row. A row differs from the others only by the values
// below; the named workers of image_workers.h are thin entries over this.

// IcoFirstImage: the icon's first image alone, at its own size (not on the canvas of the largest).
enum class WorkerDecoder { Content, Png, Jpeg, Bmp, Tiff, Gif, Ico, IcoFirstImage };

// What happens to the picture between decoding and encoding.
enum class WorkerBetween {
    None,
    Icon,                 // resized to 256 x 256 with average interpolation
    IconWithOpaqueAlpha,  // the same, then a 3-channel picture gains an opaque alpha channel
};

enum class WorkerEncoder { Png, Jpeg420, Jpeg444, Bmp, Tiff, Gif, Ico, WebPLossless };

enum class WorkerFailure {
    Raise,                // errors leave the worker
    PrintAndGiveNothing,  // "Conversion Error: " + text on standard output, then nothing
};

enum class WorkerResult {
    Copied,     // the encoded bytes copied into a new array of exactly their length
    AsEncoded,  // the encoder's array handed back as it is
};

struct ImageWorkerRow {
    std::string_view name;
    WorkerDecoder decoder;
    WorkerBetween between;
    WorkerEncoder encoder;
    WorkerFailure failure;
    WorkerResult result;
};

// Runs one row on `source`. Nothing when the decoder gives no picture; see WorkerFailure for errors.
std::optional<imaging::Bytes> runImageWorker(const ImageWorkerRow& row, imaging::Bytes source);
