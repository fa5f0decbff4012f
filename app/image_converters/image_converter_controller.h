#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "image_converters/image_converter_row.h"
#include "imaging/codecs.h"
#include "state/controller.h"
#include "state/rx.h"

namespace morphello {

// The encoded result of a conversion. Shared, so that a save holds on to the bytes it writes while a
// reset clears the field, and so that the field compares by identity, not by content.
using ConvertedBytes = std::shared_ptr<const imaging::Bytes>;

// What a save ended with.
struct SaveOutcome {
    bool written = false;
    QString savedPath;  // when written
    QString failure;    // when the write itself failed: why, for the user; empty otherwise
};

// The screen state and the jobs of one image row: the picked file, its details, the converted
// result and two busy flags, all observable. One class serves every row; the row's values (steps,
// forms, worker, extension) come from its ImageConverterRow.
//
// UI thread only. The jobs are coroutines of the UI thread's event loop that never fail towards their
// callers; they give way at their awaits, where other jobs of the same controller (a conversion, a save,
// a reset, a second pick) may run, and they write what they find into the fields afterwards.
// Decoding and encoding run in background workers.
class ImageConverterController : public state::Controller {
    Q_OBJECT
public:
    explicit ImageConverterController(const ImageConverterRow& row);

    const ImageConverterRow& row() const { return m_row; }

    state::Rx<QString> selectedPath;  // "" = nothing selected
    state::Rx<bool> isConverting{false};
    state::Rx<bool> isSaving{false};
    state::Rx<ConvertedBytes> convertedBytes;  // null = absent
    state::Rx<QString> fileName;
    state::Rx<QString> extension;
    state::Rx<QString> fileSize;
    state::Rx<QString> fileType;
    state::Rx<QString> dateTaken;

    // Lets the user choose a file and fills the fields, in the row's step order.
    QCoro::Task<> pickImage();
    // Converts the file at selectedPath with the row's worker into convertedBytes.
    QCoro::Task<> convertImage();
    // Writes convertedBytes into Downloads under the output name; never replaces a file.
    QCoro::Task<SaveOutcome> saveImage();
    // Back to the initial values; stops nothing that runs.
    void reset();

    // "0 B", "1.00 B", "1.50 KB", "50.00 MB", ...
    static QString formatFileSize(qint64 bytes);

private:
    struct PickRun;
    QCoro::Task<bool> runPickStep(PickStep step, PickRun& run);

    const ImageConverterRow& m_row;
};

// A named row's controller: its own type for the registry, nothing else of its own.
template <ImageRow Row>
class ImageRowController final : public ImageConverterController {
public:
    ImageRowController() : ImageConverterController(imageConverterRow(Row)) {}
};

using PngToJpgController = ImageRowController<ImageRow::PngToJpg>;
using JpgToPngController = ImageRowController<ImageRow::JpgToPng>;
using JpgToWebpController = ImageRowController<ImageRow::JpgToWebp>;
using BmpToPngController = ImageRowController<ImageRow::BmpToPng>;
using PngToBmpController = ImageRowController<ImageRow::PngToBmp>;
using JpgToBmpController = ImageRowController<ImageRow::JpgToBmp>;
using BmpToJpgController = ImageRowController<ImageRow::BmpToJpg>;
using TiffToPngController = ImageRowController<ImageRow::TiffToPng>;
using TiffToJpgController = ImageRowController<ImageRow::TiffToJpg>;
using PngToTiffController = ImageRowController<ImageRow::PngToTiff>;
using JpgToTiffController = ImageRowController<ImageRow::JpgToTiff>;
using PngToGifController = ImageRowController<ImageRow::PngToGif>;
using JpgToGifController = ImageRowController<ImageRow::JpgToGif>;
using GifToPngController = ImageRowController<ImageRow::GifToPng>;
using GifToJpgController = ImageRowController<ImageRow::GifToJpg>;
using IcoToPngController = ImageRowController<ImageRow::IcoToPng>;
using IcoToJpgController = ImageRowController<ImageRow::IcoToJpg>;
using PngToIcoController = ImageRowController<ImageRow::PngToIco>;
using GifToIcoController = ImageRowController<ImageRow::GifToIco>;

}  // namespace morphello
