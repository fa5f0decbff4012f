/*
 * Binds each named image worker to its row of settings in a constexpr table and runs it through
 * the single generic runImageWorker. Each exported convert function finds its row index at compile
 * time with the consteval rowIndex, so a name missing from the table stops the build. It then
 * moves its source bytes into run with that index. findImageWorker goes the other way at run time:
 * it matches a name against the table and returns the function pointer at the same position of a
 * parallel array, so that array and the table must keep one order.
 */
#include "image_converters/image_workers.h"

#include <array>
#include <utility>

#include "image_converters/image_worker.h"

using imaging::Bytes;

namespace {

using D = WorkerDecoder;
using B = WorkerBetween;
using E = WorkerEncoder;
using F = WorkerFailure;
using R = WorkerResult;

// The image rows in catalogue order: name, decoder, between, encoder, failure, result.
constexpr std::array rows{
    ImageWorkerRow{"convertPngToJpg", D::Content, B::None, E::Jpeg420, F::Raise, R::Copied},
    ImageWorkerRow{"convertJpgToPng", D::Jpeg, B::None, E::Png, F::Raise, R::Copied},
    ImageWorkerRow{"convertJpgToWebp", D::Content, B::None, E::WebPLossless, F::Raise, R::Copied},
    ImageWorkerRow{"convertBmpToPng", D::Bmp, B::None, E::Png, F::Raise, R::Copied},
    ImageWorkerRow{"convertPngToBmp", D::Png, B::None, E::Bmp, F::Raise, R::Copied},
    ImageWorkerRow{"convertJpgToBmp", D::Jpeg, B::None, E::Bmp, F::Raise, R::Copied},
    ImageWorkerRow{"convertBmpToJpg", D::Bmp, B::None, E::Jpeg420, F::Raise, R::Copied},
    ImageWorkerRow{"convertTiffToPng", D::Tiff, B::None, E::Png, F::Raise, R::Copied},
    ImageWorkerRow{"convertTiffToJpg", D::Tiff, B::None, E::Jpeg444, F::Raise, R::Copied},
    ImageWorkerRow{"convertPngToTiff", D::Png, B::None, E::Tiff, F::Raise, R::Copied},
    ImageWorkerRow{"convertJpgToTiff", D::Jpeg, B::None, E::Tiff, F::Raise, R::Copied},
    ImageWorkerRow{"convertPngToGif", D::Png, B::None, E::Gif, F::Raise, R::Copied},
    ImageWorkerRow{"convertJpgToGif", D::Jpeg, B::None, E::Gif, F::Raise, R::Copied},
    ImageWorkerRow{"convertGifToPng", D::Gif, B::None, E::Png, F::Raise, R::Copied},
    ImageWorkerRow{"convertGifToJpg", D::Gif, B::None, E::Jpeg444, F::Raise, R::Copied},
    ImageWorkerRow{"convertIcoToPng", D::Ico, B::None, E::Png, F::Raise, R::Copied},
    // The JPEG holds one picture: the first image at its own size.
    ImageWorkerRow{"convertIcoToJpg", D::IcoFirstImage, B::None, E::Jpeg444, F::Raise, R::Copied},
    ImageWorkerRow{"convertPngToIco", D::Content, B::IconWithOpaqueAlpha, E::Ico, F::PrintAndGiveNothing,
                   R::Copied},
    ImageWorkerRow{"convertGifToIco", D::Gif, B::Icon, E::Ico, F::Raise, R::AsEncoded},
};

// A misspelt name fails to compile.
consteval std::size_t rowIndex(std::string_view name) {
    // A linear search over the constexpr table that runs only during compilation, e.g.
    // rowIndex("convertBmpToPng") yields 3, after convertPngToJpg, convertJpgToPng and
    // convertJpgToWebp.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return i;
    // A throw reached inside constant evaluation cannot form a constant expression, so an
    // unmatched name becomes a compile error rather than a run-time exception.
    throw "no image worker row of that name";
}

// One instantiation per row index. The row is read from the constexpr table, so no lookup happens
// when a worker runs.
template <std::size_t Index>
std::optional<Bytes> run(Bytes source) {
    // The source is moved on, so the bytes a caller moves in travel to the generic worker without
    // another owner in between.
    return runImageWorker(rows[Index], std::move(source));
}

}  // namespace

// Every entry below has the same shape: it takes the source by value and forwards it by move to
// its own row.
std::optional<Bytes> convertPngToJpg(Bytes source) {
    return run<rowIndex("convertPngToJpg")>(std::move(source));
}
std::optional<Bytes> convertJpgToPng(Bytes source) {
    return run<rowIndex("convertJpgToPng")>(std::move(source));
}
std::optional<Bytes> convertJpgToWebp(Bytes source) {
    return run<rowIndex("convertJpgToWebp")>(std::move(source));
}
std::optional<Bytes> convertBmpToPng(Bytes source) {
    return run<rowIndex("convertBmpToPng")>(std::move(source));
}
std::optional<Bytes> convertPngToBmp(Bytes source) {
    return run<rowIndex("convertPngToBmp")>(std::move(source));
}
std::optional<Bytes> convertJpgToBmp(Bytes source) {
    return run<rowIndex("convertJpgToBmp")>(std::move(source));
}
std::optional<Bytes> convertBmpToJpg(Bytes source) {
    return run<rowIndex("convertBmpToJpg")>(std::move(source));
}
std::optional<Bytes> convertTiffToPng(Bytes source) {
    return run<rowIndex("convertTiffToPng")>(std::move(source));
}
std::optional<Bytes> convertTiffToJpg(Bytes source) {
    return run<rowIndex("convertTiffToJpg")>(std::move(source));
}
std::optional<Bytes> convertPngToTiff(Bytes source) {
    return run<rowIndex("convertPngToTiff")>(std::move(source));
}
std::optional<Bytes> convertJpgToTiff(Bytes source) {
    return run<rowIndex("convertJpgToTiff")>(std::move(source));
}
std::optional<Bytes> convertPngToGif(Bytes source) {
    return run<rowIndex("convertPngToGif")>(std::move(source));
}
std::optional<Bytes> convertJpgToGif(Bytes source) {
    return run<rowIndex("convertJpgToGif")>(std::move(source));
}
std::optional<Bytes> convertGifToPng(Bytes source) {
    return run<rowIndex("convertGifToPng")>(std::move(source));
}
std::optional<Bytes> convertGifToJpg(Bytes source) {
    return run<rowIndex("convertGifToJpg")>(std::move(source));
}
std::optional<Bytes> convertIcoToPng(Bytes source) {
    return run<rowIndex("convertIcoToPng")>(std::move(source));
}
std::optional<Bytes> convertIcoToJpg(Bytes source) {
    return run<rowIndex("convertIcoToJpg")>(std::move(source));
}
// The only row in the table with PrintAndGiveNothing. Its errors are printed and turned into an
// empty result instead of reaching the caller.
std::optional<Bytes> convertPngToIco(Bytes source) {
    return run<rowIndex("convertPngToIco")>(std::move(source));
}
// The only row with AsEncoded: it hands back the encoder's array as it is, where every other row
// returns a copy.
std::optional<Bytes> convertGifToIco(Bytes source) {
    return run<rowIndex("convertGifToIco")>(std::move(source));
}

// The workers array is a second list of the same functions, and its i-th entry must be the worker
// of rows[i], e.g. workers[2] is convertJpgToWebp for rows[2]. Reordering one list without the
// other would return the wrong function for a name.
ImageWorker findImageWorker(std::string_view name) {
    // In the order of `rows`.
    static constexpr std::array<ImageWorker, rows.size()> workers{
        &convertPngToJpg,  &convertJpgToPng, &convertJpgToWebp, &convertBmpToPng,  &convertPngToBmp,
        &convertJpgToBmp,  &convertBmpToJpg, &convertTiffToPng, &convertTiffToJpg, &convertPngToTiff,
        &convertJpgToTiff, &convertPngToGif, &convertJpgToGif,  &convertGifToPng,  &convertGifToJpg,
        &convertIcoToPng,  &convertIcoToJpg, &convertPngToIco,  &convertGifToIco,
    };
    // A run-time scan where the first match wins. The names in the table are all different, so at
    // most one entry can match.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return workers[i];
    // Unknown or empty names give nullptr, which a caller must test before calling through the
    // pointer.
    return nullptr;
}
