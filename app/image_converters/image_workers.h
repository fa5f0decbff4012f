#pragma once

#include <optional>
#include <string_view>

#include "imaging/codecs.h"

// The conversion workers of the image rows. Each one turns the bytes of a whole source file into the
// bytes of one complete file of its row's target format, or into nothing when the source gives no
// picture. They are plain functions of their argument: no shared state, safe to run on any thread and
// several at once; callers run them in a background worker, never on the UI thread.
//
// Failure: damaged data, a picture over the decode budget, or (in the four rows that decode JPEG) bytes
// that are not a JPEG raise imaging::ImageError to the caller. convertPngToIco raises nothing: it prints
// "Conversion Error: " and the error's text as one line on standard output and gives nothing.

std::optional<imaging::Bytes> convertPngToJpg(imaging::Bytes source);
std::optional<imaging::Bytes> convertJpgToPng(imaging::Bytes source);
std::optional<imaging::Bytes> convertJpgToWebp(imaging::Bytes source);  // lossless WebP, first frame
std::optional<imaging::Bytes> convertBmpToPng(imaging::Bytes source);
std::optional<imaging::Bytes> convertPngToBmp(imaging::Bytes source);
std::optional<imaging::Bytes> convertJpgToBmp(imaging::Bytes source);
std::optional<imaging::Bytes> convertBmpToJpg(imaging::Bytes source);
std::optional<imaging::Bytes> convertTiffToPng(imaging::Bytes source);
std::optional<imaging::Bytes> convertTiffToJpg(imaging::Bytes source);
std::optional<imaging::Bytes> convertPngToTiff(imaging::Bytes source);
std::optional<imaging::Bytes> convertJpgToTiff(imaging::Bytes source);
std::optional<imaging::Bytes> convertPngToGif(imaging::Bytes source);
std::optional<imaging::Bytes> convertJpgToGif(imaging::Bytes source);
std::optional<imaging::Bytes> convertGifToPng(imaging::Bytes source);
std::optional<imaging::Bytes> convertGifToJpg(imaging::Bytes source);
std::optional<imaging::Bytes> convertIcoToPng(imaging::Bytes source);
std::optional<imaging::Bytes> convertIcoToJpg(imaging::Bytes source);
std::optional<imaging::Bytes> convertPngToIco(imaging::Bytes source);
std::optional<imaging::Bytes> convertGifToIco(imaging::Bytes source);

// A worker as a value, for callers that pick one by name (the worker runner).
using ImageWorker = std::optional<imaging::Bytes> (*)(imaging::Bytes source);

// The worker of that name ("convertPngToJpg", ...), or nullptr when there is none.
ImageWorker findImageWorker(std::string_view name);
