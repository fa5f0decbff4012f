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
    // Another save was already writing the same result: this one did nothing at all.
    bool alreadyBeingSaved = false;
};

// The screen state and the jobs of one image row: the picked file, its details, the converted
// result and two busy flags, all observable. One class serves every row; the row's values (steps,
// forms, worker, extension) come from its ImageConverterRow.
//
// UI thread only. The jobs are coroutines of the UI thread's event loop that never fail towards their
// callers; they give way at their awaits, where other jobs of the same controller (a conversion, a save,
// a reset, a second pick) may run, and they write what they find into the fields afterwards, with
// two exceptions that keep one file's findings off another's screen: once a later pick has accepted a
// file, an earlier pick writes nothing more; and a conversion's result is dropped when its file was
// left (by a reset or by a new pick) before it came. Decoding and encoding run in background workers.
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
    // Converts the file at selectedPath with the row's worker into convertedBytes, unless the file was
    // left before the worker finished.
    QCoro::Task<> convertImage();
    // Writes convertedBytes into Downloads under the output name; never replaces a file. While one
    // save writes a result, a second save of the same result does nothing.
    QCoro::Task<SaveOutcome> saveImage();
    // Back to the initial values; stops nothing that runs, but a conversion under way no longer
    // delivers its result.
    void reset();

    // "0 B", "1.00 B", "1.50 KB", "50.00 MB", ...
    static QString formatFileSize(qint64 bytes);

private:
    struct PickRun;
    QCoro::Task<bool> runPickStep(PickStep step, PickRun& run);
    void selectPicked(PickRun& run);
    void beginSelection();

    const ImageConverterRow& m_row;
    // The picks that accepted a file, counted; only the latest one goes on filling the fields.
    quint64 m_latestPick = 0;
    // Counts what was selected: a pick that selects a file and every reset begin a new selection, and
    // a conversion delivers its result only into the selection it started in.
    quint64 m_selection = 0;
    // The result that a save is writing, while it writes.
    ConvertedBytes m_beingSaved;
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
