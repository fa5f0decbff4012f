#include "image_converters/image_converter_controller.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <iostream>
#include <optional>

#include <QSize>

#include "frame/error_snackbar.h"
#include "frame/pick_with_limit.h"
#include "frame/unique_path.h"
#include "services/clock.h"
#include "services/date_format.h"
#include "services/file_system.h"
#include "services/known_folders.h"
#include "services/run_in_worker.h"

namespace morphello {

namespace {

using namespace std::chrono_literals;

const QString kLocale = QStringLiteral("en_US");

void writeConsoleLine(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

// The picture's size, decoded by content; nothing when no format is recognised. Runs in a worker:
// the whole picture is decoded (a damaged one raises, as it would on the UI thread) and dropped.
std::optional<QSize> decodedSize(imaging::Bytes bytes) {
    const std::optional<imaging::Image> picture = imaging::decodeImage(bytes);
    if (!picture) return std::nullopt;
    return QSize(static_cast<int>(picture->width), static_cast<int>(picture->height));
}

QString sizeText(SizeForm form, QSize size) {
    if (form == SizeForm::Spaced) return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

// The last component of a path, after its last slash or backslash.
QString lastComponent(const QString& path) {
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

// The text after the last "."; the whole text when there is none.
QString afterLastDot(const QString& text) {
    return text.mid(text.lastIndexOf(u'.') + 1);
}

// The picked file's size and modification time (one stat, quick enough for the UI thread). A file
// that is gone raises.
services::FileStatus fileStatus(const QString& path) {
    const std::optional<services::FileStatus> status = services::FileSystem::instance().status(path);
    if (!status)
        throw services::FileError(ENOENT,
                                  QStringLiteral("Cannot read %1: No such file or directory").arg(path));
    return *status;
}

imaging::Bytes copyOf(ConvertedBytes bytes) {
    return *bytes;
}

// Takes the result's mark off when its save ends, however it ends; a mark that a later save of
// another result put there stays.
struct BeingSavedMark {
    ConvertedBytes& slot;
    ConvertedBytes mine;
    ~BeingSavedMark() {
        if (slot == mine) slot = nullptr;
    }
};

QString outputFileName(const QString& extension) {
    const QString date =
        services::DateFormat(QStringLiteral("yyyyMMdd"), kLocale).format(services::Clock::instance().now());
    return QStringLiteral("IMG_") + date + QStringLiteral("_QZ") + extension;
}

}  // namespace

// What one pick carries from step to step.
struct ImageConverterController::PickRun {
    QString path;
    QString pickedName;
    QString pickedExtension;
    std::optional<qint64> length;
    quint64 number = 0;     // once the file is accepted: its place among the accepted picks
    bool selected = false;  // the pick has begun its selection (a repeated Select step begins none)

    bool accepted() const { return number != 0; }
};

ImageConverterController::ImageConverterController(const ImageConverterRow& row) : m_row(row) {}

QCoro::Task<> ImageConverterController::pickImage() {
    PickRun run;
    const bool testsSuffix =
        std::ranges::find(m_row.pickSteps, PickStep::SuffixTest) != m_row.pickSteps.end();
    try {
        for (PickStep step : m_row.pickSteps) {
            // A later pick has accepted its file: what this one would still write belongs to a file
            // that is no longer the user's choice.
            if (run.accepted() && run.number != m_latestPick) co_return;
            if (!co_await runPickStep(step, run)) co_return;
            const bool accepts = step == PickStep::SuffixTest || (step == PickStep::Pick && !testsSuffix);
            if (accepts && !run.accepted()) run.number = ++m_latestPick;
        }
    } catch (const std::exception& error) {
        // Whatever failed ends the pick; the fields already written keep their values.
        if (m_row.logsPickErrors)
            writeConsoleLine(QStringLiteral("pickImage Error: ") + QString::fromUtf8(error.what()));
    }
}

// Runs one step; false ends the pick without an error.
QCoro::Task<bool> ImageConverterController::runPickStep(PickStep step, PickRun& run) {
    switch (step) {
        case PickStep::Empty: selectedPath = QString(); break;
        case PickStep::Pick: {
            const std::optional<PickResult> result = co_await pickWithLimit(m_row.extensions);
            if (!result || result->files.empty()) co_return false;
            const PickedFile& file = result->files.front();
            run.path = file.path;
            run.pickedName = file.name;
            run.pickedExtension = file.extension();
            break;
        }
        case PickStep::Length: run.length = fileStatus(run.path).size; break;
        case PickStep::SuffixTest: {
            const QString lowered = run.path.toLower();
            bool passes = false;
            for (const QString& suffix : m_row.suffixes) passes = passes || lowered.endsWith(suffix);
            if (!passes) co_return false;
            break;
        }
        case PickStep::Select:
            selectPicked(run);
            convertedBytes = nullptr;
            break;
        case PickStep::SelectPath: selectPicked(run); break;
        case PickStep::Names:
            fileName = lastComponent(run.path);
            extension = afterLastDot(run.path);
            break;
        case PickStep::PickedNames:
            fileName = run.pickedName;
            extension = run.pickedExtension;
            break;
        case PickStep::Size: {
            const qint64 length = run.length ? *run.length : fileStatus(run.path).size;
            fileSize = formatFileSize(length);
            break;
        }
        case PickStep::Date: {
            const QDateTime modified = fileStatus(run.path).lastModified;
            dateTaken =
                services::DateFormat(QStringLiteral("EEEE, MMMM d, yyyy hh:mm a"), kLocale).format(modified);
            break;
        }
        case PickStep::ClearResult: convertedBytes = nullptr; break;
        case PickStep::Type: {
            imaging::Bytes bytes = co_await services::FileSystem::instance().readFile(run.path);
            const std::optional<QSize> size = co_await services::runInWorker(&decodedSize, std::move(bytes));
            if (run.number != m_latestPick) co_return false;
            if (size)
                fileType = sizeText(m_row.sizeForm, *size);
            else if (m_row.fallbackType)
                fileType = *m_row.fallbackType;
            break;
        }
        case PickStep::LogNames:
            writeConsoleLine(QStringLiteral("Original Name: ") + run.pickedName);
            writeConsoleLine(QStringLiteral("Cached Path:   ") + run.path);
            break;
        case PickStep::Convert: co_await convertImage(); break;
    }
    co_return true;
}

void ImageConverterController::selectPicked(PickRun& run) {
    if (!run.selected) beginSelection();
    run.selected = true;
    selectedPath = run.path;
}

// What was converted for the file left behind is of no use now; so is the indicator of its
// conversion, which goes with it.
void ImageConverterController::beginSelection() {
    ++m_selection;
    isConverting = false;
}

QCoro::Task<> ImageConverterController::convertImage() {
    const QString path = selectedPath.peek();
    if (path.isEmpty()) co_return;
    const quint64 selection = m_selection;
    isConverting = true;
    std::optional<imaging::Bytes> result;
    bool failed = false;
    try {
        imaging::Bytes source = co_await services::FileSystem::instance().readFile(path);
        result = co_await services::runInWorker(m_row.worker, std::move(source));
    } catch (const std::exception&) {
        failed = true;
    }
    // The file was left meanwhile: neither the result nor a failure concerns what is selected now.
    if (selection != m_selection) co_return;
    if (result)
        convertedBytes = std::make_shared<const imaging::Bytes>(std::move(*result));
    else if (m_row.reportsConversionFailures)  // every other row is silent
        showError(failed ? QStringLiteral("An unexpected error occurred.")
                         : QStringLiteral("Failed to process image format."));
    isConverting = false;
}

QCoro::Task<SaveOutcome> ImageConverterController::saveImage() {
    const ConvertedBytes result = convertedBytes.peek();
    if (!result) co_return SaveOutcome{};
    // A second tap can come while the first save still writes (the row that clears isSaving early
    // leaves the button free meanwhile): the result goes into one file, not two.
    if (result == m_beingSaved) {
        SaveOutcome nothing;
        nothing.alreadyBeingSaved = true;
        co_return nothing;
    }
    m_beingSaved = result;
    const BeingSavedMark mark{m_beingSaved, result};
    const bool immediate = m_row.saveForm == SaveForm::Immediate;
    isSaving = true;
    SaveOutcome outcome;
    try {
        if (!immediate) co_await services::sleepFor(1s);
        const std::optional<QString> downloads = services::knownFolderPath(services::KnownFolder::Downloads);
        if (!downloads) {
            isSaving = false;
            co_return outcome;
        }
        if (immediate) isSaving = false;
        // Named after the wait, so a save just after midnight carries the new date.
        // (Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.)
        QString name = outputFileName(m_row.outputExtension);
        const QString candidate = co_await uniquePath(*downloads, std::move(name));
        // Taken again: a reset during the wait or the lookup has thrown the result away.
        const ConvertedBytes bytes = convertedBytes.peek();
        if (!bytes) {
            isSaving = false;
            co_return outcome;
        }
        // The file is made under a name that nothing holds at that moment: when another save took the
        // candidate meanwhile, the next free number is used. Nothing is replaced, nothing half written.
        // The save takes its own copy of the result (kept for a retry when the write fails), made in a
        // worker: tens of megabytes copied on the UI thread would hold it up.
        imaging::Bytes copy = co_await services::runInWorker(&copyOf, bytes);
        outcome.savedPath = co_await services::FileSystem::instance().saveNewFile(candidate, std::move(copy));
        outcome.written = true;
    } catch (const std::exception& error) {
        outcome = SaveOutcome{};
        outcome.failure = QStringLiteral("The image could not be saved: ") + QString::fromUtf8(error.what());
    }
    if (outcome.written && m_row.saveForm == SaveForm::LogFilePathBefore)
        writeConsoleLine(QStringLiteral("File Path") + outcome.savedPath);
    isSaving = false;
    if (outcome.written && m_row.saveForm == SaveForm::LogPathAfterSave) writeConsoleLine(outcome.savedPath);
    co_return outcome;
}

void ImageConverterController::reset() {
    beginSelection();
    selectedPath = QString();
    convertedBytes = nullptr;
    isSaving = false;
    dateTaken = QString();
    fileName = QString();
    extension = QString();
    fileSize = QString();
    fileType = QString();
}

QString ImageConverterController::formatFileSize(qint64 bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    if (bytes <= 0) return QStringLiteral("0 B");
    const int exponent =
        std::min(4, static_cast<int>(std::floor(std::log(double(bytes)) / std::log(1024.0))));
    const double value = double(bytes) / std::pow(1024.0, exponent);
    return QString::number(value, 'f', 2) + u' ' + QLatin1String(units[exponent]);
}

}  // namespace morphello
