/*
 * Carries out one PDF row's jobs, as set by its PdfRow: picking a file and making its first-page
 * preview, rendering and converting every page to a temporary file, and saving the listed pages as
 * a ZIP in Downloads. Each conversion takes a run number from m_conversionRun, and stopConversion
 * makes it stale, so a conversion that outlives its page stops writing and leaves the fields
 * alone. Temporary files pass through retire and removeRetired, which hold removal back while a
 * save runs and spare any file that is listed again. Errors are caught inside the coroutines and
 * reported after the try block, through the error snack bar or the row's chosen report.
 */
#include "pdf_converters/pdf_converter_controller.h"

#include <exception>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>

#include "contracts/pdf_rendering.h"
#include "engine/module/channel_error.h"
#include "pdf_converters/pdf_job_services.h"

using imaging::Bytes;
using services::KnownFolder;

namespace {

const PdfJobServices& jobServices() {
    return PdfJobServices::instance();
}

// The words of an error for the user: a renderer's error says what it is without its code.
QString errorText(const std::exception& error) {
    // A renderer call error falls back to its code only when its message is empty; any other
    // exception gives its what() text.
    if (const auto* call = dynamic_cast<const vellum::client::MethodCallError*>(&error)) {
        return QString::fromStdString(call->message().empty() ? call->code() : call->message());
    }
    return QString::fromLocal8Bit(error.what());
}

// Called only with a set pointer. Anything that is not a std::exception becomes "unknown error".
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return errorText(caught);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Releasing is best effort: the document may be the reason for the failure.
QCoro::Task<> closeQuietly(services::PdfDocument document) {
    // Only std::exception is swallowed; anything else still propagates.
    try {
        co_await jobServices().rasterizer().closePdf(document);
    } catch (const std::exception&) {
    }
}

}  // namespace

PdfConverterController::PdfConverterController(const PdfRow& row) : m_row(row) {}

bool PdfConverterController::pickTest() const {
    // Flag rows read isPdfPicked; the others count a non-empty pdfPath as a pick.
    return m_row.pickTestIsFlag ? isPdfPicked() : !pdfPath().isEmpty();
}

QCoro::Task<> PdfConverterController::pickPdf() {
    std::exception_ptr failure;
    try {
        const std::optional<QString> path = co_await jobServices().pickPdfFile();
        // A cancelled pick, or an empty path, leaves the path, the preview and the results as they
        // were.
        if (!path || path->isEmpty()) co_return;
        pdfPath = *path;
        if (m_row.pickTestIsFlag) isPdfPicked = true;
        // The preview may come back empty; setPreview then still replaces and retires the old one.
        // Old results are cleared only after a new file has been taken.
        std::optional<QString> preview = co_await makePdfPreview(*path);
        setPreview(std::move(preview));
        clearPages();
    } catch (...) {
        failure = std::current_exception();
    }
    // Reported after the try block, so the prefix also covers preview errors that escape
    // makePdfPreview.
    if (failure) jobServices().showError("Failed to pick file: " + errorText(failure));
}

QCoro::Task<std::optional<QString>> PdfConverterController::makePdfPreview(QString path) {
    services::PdfRasterizer& rasterizer = jobServices().rasterizer();
    std::optional<services::PdfDocument> document;
    std::optional<services::RenderedImage> image;
    bool failed = false;
    try {
        // Page 1 is rendered at its own width and height as PNG, with 85 passed as the quality.
        document = co_await rasterizer.openPdf(path);
        const services::PdfPage page = co_await rasterizer.loadPage(*document, 1);
        image =
            co_await rasterizer.renderPage(page, page.width, page.height, services::RenderFormat::Png, 85);
        co_await rasterizer.closePdfPage(page);
        // std::exchange empties `document` before the close runs, so a close that throws is not
        // retried by closeQuietly. A failure in any earlier step leaves `document` set, and it is
        // closed below.
        co_await rasterizer.closePdf(*std::exchange(document, std::nullopt));
    } catch (const std::exception&) {
        failed = true;
    }
    if (document) co_await closeQuietly(*document);
    if (failed || !image) co_return std::nullopt;
    try {
        const std::optional<QString> folder = jobServices().folder(KnownFolder::Temporary);
        if (!folder) co_return std::nullopt;
        const QString file =
            *folder + "/pdf_preview_" + QString::number(jobServices().nowMicroseconds()) + ".png";
        co_await jobServices().writeOwnFile(file, std::move(image->bytes));
        co_return file;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> PdfConverterController::convertPdf() {
    // With no picked path nothing starts: no run number, no field change.
    if (pdfPath.peek().isEmpty()) co_return;
    const int run = ++m_conversionRun;
    isConverting = true;
    progress = 0.0;
    // Clearing retires the last run's files. Their names are the same ones this run writes, and
    // convertPages takes each back out of m_retired before writing it.
    clearPages();
    std::exception_ptr failure;
    try {
        co_await convertPages(pdfPath.peek(), run);
    } catch (...) {
        failure = std::current_exception();
    }
    // When stopConversion or a newer convertPdf has bumped the counter, neither the error nor
    // isConverting is touched. The newer run, or resetOnDispose, owns them now.
    if (run != m_conversionRun) co_return;  // stopped: the page that asked for it is gone
    if (failure) jobServices().showError("Failed to convert PDF: " + errorText(failure));
    isConverting = false;
}

QCoro::Task<> PdfConverterController::convertPages(QString path, int run) {
    services::PdfRasterizer& rasterizer = jobServices().rasterizer();
    // Opened outside the try block: if opening fails there is no document to close, and the
    // exception goes straight to convertPdf.
    const services::PdfDocument document = co_await rasterizer.openPdf(path);
    std::exception_ptr failure;
    try {
        const std::optional<QString> folder = jobServices().folder(KnownFolder::Temporary);
        if (!folder) throw std::runtime_error("no temporary folder");
        // The run number is checked again before each page, so a stop takes effect at the next
        // page boundary.
        for (int n = 1; n <= document.pageCount && run == m_conversionRun; ++n) {
            const services::PdfPage page = co_await rasterizer.loadPage(document, n);
            // For example, a 612 x 792 page at scale 2 asks for 1224 x 1584, that is 1,938,816
            // pixels, for the check against kMaxRenderPixels. Fractions are cut off for the check.
            const double width = page.width * m_row.scale, height = page.height * m_row.scale;
            // Checked here so that a huge page is refused with its number before anything is allocated.
            if (double(int64_t(width)) * double(int64_t(height)) > double(kMaxRenderPixels)) {
                throw std::runtime_error("page " + std::to_string(n) + " is too large to render (" +
                                         std::to_string(int64_t(width)) + " x " +
                                         std::to_string(int64_t(height)) + " pixels; at most " +
                                         std::to_string(kMaxRenderPixels) + ")");
            }
            std::optional<services::RenderedImage> image =
                co_await rasterizer.renderPage(page, width, height, m_row.renderFormat, m_row.renderQuality);
            std::optional<Bytes> bytes;
            // Rows with a worker (such as GIF and TIFF) get their page bytes from the worker; the
            // others keep the rendered bytes as they are.
            if (image && m_row.worker) {
                bytes = co_await jobServices().runPageWorker(m_row.worker, std::move(image->bytes));
            } else if (image) {
                bytes = std::move(image->bytes);
            }
            if (run != m_conversionRun) break;
            // A page with no image or empty bytes gets no file and no entry, but progress still
            // moves past it.
            if (bytes && !bytes->empty()) {
                const QString file = *folder + "/page_" + QString::number(n) + m_row.extension;
                // Without this, a removal still pending from the cleared results could delete the
                // file this run is about to list.
                m_retired.removeAll(file);  // written anew: this run lists it
                co_await jobServices().writeOwnFile(file, std::move(*bytes));
                if (run != m_conversionRun) {
                    // A file finished after a stop is never listed, so it is retired at once.
                    retire({file});
                    break;
                }
                pages.append(file);
            }
            // For example, page 3 of 4 sets 0.75.
            progress = double(n) / double(document.pageCount);
            co_await rasterizer.closePdfPage(page);
        }
        co_await rasterizer.closePdf(document);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await closeQuietly(document);
    // The first error wins; a failed close does not hide it.
    std::rethrow_exception(failure);
}

QCoro::Task<bool> PdfConverterController::downloadZip() {
    co_await saveZip();
    // A failed or refused save leaves the results, the pick and the preview for another try.
    if (!isZipSaved.peek()) co_return false;
    clearPages();
    if (m_row.pickTestIsFlag) {
        isPdfPicked = false;
    } else {
        pdfPath = QString();
    }
    setPreview(std::nullopt);
    progress = 0.0;
    co_return true;
}

void PdfConverterController::resetOnBack() {
    stopConversion();
    clearPages();
    progress = 0.0;
    // Only the PathAndPreview and PickedAndPreview rows forget the pick; every row drops its
    // preview.
    switch (m_row.backReset) {
        case BackReset::Preview: break;
        case BackReset::PathAndPreview: pdfPath = QString(); break;
        case BackReset::PickedAndPreview: isPdfPicked = false; break;
    }
    setPreview(std::nullopt);
}

void PdfConverterController::resetOnDispose() {
    stopConversion();
    clearPages();
    // A stopped conversion returns before it clears isConverting (see convertPdf), so this clears
    // it.
    isConverting = false;
}

void PdfConverterController::stopConversion() {
    ++m_conversionRun;
}

QCoro::Task<> PdfConverterController::saveZip() {
    // Cleared first, so a missing target or an exception leaves it false.
    isZipSaved = false;
    // While isSaving is set, removeRetired keeps every retired file. The call at the end removes
    // whatever was retired during the save.
    isSaving = true;
    std::exception_ptr failure;
    try {
        if (const std::optional<QString> target = co_await zipTarget()) {
            const bool written = m_row.writer == ZipWriter::InMemory ? co_await writeInMemory(*target)
                                                                     : co_await writeStreaming(*target);
            isZipSaved = written;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportSaveError(errorText(failure));
    isSaving = false;
    removeRetired();
}

QCoro::Task<std::optional<QString>> PdfConverterController::zipTarget() {
    const PdfJobServices& services = jobServices();
    const std::optional<QString> downloads = services.folder(KnownFolder::Downloads);
    if (!downloads) {
        services.showError(m_row.noDownloadsMessage);
        co_return std::nullopt;
    }
    if (m_row.createsDownloads && !services.exists(*downloads)) co_await services.createFolders(*downloads);
    // The name carries the prefix and the time in milliseconds.
    const QString name = m_row.zipPrefix + QString::number(services.nowMicroseconds() / 1000) + ".zip";
    // The in-memory rows join with "/" on every system, the streaming ones with the platform's joining.
    co_return m_row.writer == ZipWriter::InMemory ? *downloads + "/" + name : QDir(*downloads).filePath(name);
}

QCoro::Task<bool> PdfConverterController::writeInMemory(QString target) {
    const PdfJobServices& services = jobServices();
    // A snapshot of the list. After each read the live list is compared with it, so pages cleared
    // during the save end the save with an error instead of zipping a changed set.
    const QList<QString> files = pages.peek();
    archive::MemoryZip entries;
    for (const QString& file : files) {
        // LogAndSkip rows test for the file before reading. The other rows find a missing file
        // from a read that returns nothing, and only Fail rows end the save on it.
        if (m_row.missingPage == MissingPage::LogAndSkip && !services.exists(file)) {
            services.console("Missing File : " + file);
            continue;
        }
        std::optional<Bytes> bytes = co_await services.readFile(file);
        if (pages.peek() != files)
            throw std::runtime_error("the pages were cleared while they were being saved");
        if (!bytes) {
            if (m_row.missingPage == MissingPage::Fail)
                throw std::runtime_error("missing page file " + file.toStdString());
            continue;
        }
        // Rows without LogAndSkip put an empty file into the archive as an empty entry.
        if (bytes->empty() && m_row.emptyPage == EmptyPage::LogAndSkip) {
            services.console("Empty File : " + file);
            continue;
        }
        // Entries take the bare file name, with permissions 0644.
        entries.addEntry(QFileInfo(file).fileName().toStdString(), std::move(*bytes), 0644);
    }
    Bytes archive = co_await services.encodeZip(std::move(entries), 1);
    // What follows checks the path that saveNewFile returns, not `target`.
    const QString written = co_await services.saveNewFile(target, std::move(archive));
    if (m_row.logsArchive) {
        const QFileInfo info(written);
        services.console("ZIP : " + written);
        services.console(QStringLiteral("Exists : ") + (services.exists(written) ? "true" : "false"));
        services.console("Size : " + QString::number(info.size()));
        // A zero-size archive counts as not saved, but only on rows that log the archive.
        if (info.size() == 0) {
            services.showError("ZIP file is corrupted");
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> PdfConverterController::writeStreaming(QString target) {
    // Gives true whenever the call returns. Its failures reach saveZip as exceptions.
    co_await jobServices().streamZip(target, pages.peek(), 6);
    co_return true;
}

void PdfConverterController::clearPages() {
    // Read before the list is cleared, so those exact files can be retired.
    const QStringList listed = pages.peek();
    pages.clear();
    retire(listed);
}

void PdfConverterController::setPreview(std::optional<QString> file) {
    const std::optional<QString> shown = previewFile.peek();
    previewFile = std::move(file);
    // Setting the same file again keeps it; an empty new preview still retires the old one.
    if (shown && shown != previewFile.peek()) retire({*shown});
}

void PdfConverterController::retire(QStringList files) {
    m_retired += files;
    removeRetired();
}

void PdfConverterController::removeRetired() {
    if (isSaving.peek() || m_retired.isEmpty()) return;
    QStringList unused;
    // For example, with page_1.png and page_2.png retired and page_1.png listed again, only
    // page_2.png is removed. page_1.png also leaves m_retired, because the list is emptied below.
    for (const QString& file : std::as_const(m_retired)) {
        if (!pages.peek().contains(file)) unused << file;
    }
    m_retired.clear();
    jobServices().removeOwnFiles(std::move(unused));
}

void PdfConverterController::reportSaveError(const QString& text) {
    // LogAndShowText logs the text and the row's name, then shows the text. The other two show the
    // row's fixed text, alone or followed by the error.
    switch (m_row.saveErrorReport) {
        case SaveErrorReport::LogAndShowText:
            jobServices().console(text);
            jobServices().console(QStringLiteral("    at saveZip (PDF To ") + m_row.targetWord + ")");
            jobServices().showError(text);
            break;
        case SaveErrorReport::ShowFixedText: jobServices().showError(m_row.saveErrorText); break;
        case SaveErrorReport::ShowPrefixedText: jobServices().showError(m_row.saveErrorText + text); break;
    }
}
