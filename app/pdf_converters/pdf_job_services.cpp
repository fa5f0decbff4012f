/*
 * Standard implementation of PdfJobServices: each virtual call forwards to the program's shared
 * services (file system, PDF rasterizer, picker, error snackbar) or to the system clock and
 * stdout. The two archive builders and the page worker hand their work to services::runInWorker,
 * so the calling coroutine only awaits. One replaceable instance is kept in a function-local slot.
 * instance() returns it when one is set and a static standard object otherwise, which lets tests
 * install their own through setInstance.
 */
#include "pdf_converters/pdf_job_services.h"

#include <chrono>

#include <QDir>
#include <QFile>

#include "frame/error_snackbar.h"
#include "frame/pick_with_limit.h"
#include "services/file_system.h"
#include "services/new_file.h"
#include "services/run_in_worker.h"

using imaging::Bytes;

namespace {

// A function-local static is built on first use, whatever order the files' statics start in; it
// stays empty until setInstance fills it.
std::unique_ptr<PdfJobServices>& installed() {
    static std::unique_ptr<PdfJobServices> services;
    return services;
}

// In a worker: the archive streamed into a new file beside `target`, which then takes `target` or
// the next free name. Files that are not there are left out.
QString streamZipNow(QString target, QStringList files, int level) {
    services::NewFile file(target);
    archive::StreamingZip zip(file.fd(), level);
    for (const QString& page : files) {
        if (services::FileSystem::instance().exists(page)) zip.addFile(QFile::encodeName(page).toStdString());
    }
    // The archive is finished before commit(), so the name is only ever given to a complete
    // archive.
    zip.finish();
    return file.commit();
}

Bytes encodeZipNow(archive::MemoryZip entries, int level) {
    // The entries are dated with std::time in seconds, read inside the worker when encoding runs.
    return entries.encode(level, std::time(nullptr));
}

}  // namespace

services::PdfRasterizer& PdfJobServices::rasterizer() const {
    return services::PdfRasterizer::instance();
}

QCoro::Task<std::optional<QString>> PdfJobServices::pickPdfFile() const {
    QStringList extensions(QStringLiteral("pdf"));
    const std::optional<morphello::PickResult> picked =
        co_await morphello::pickWithLimit(std::move(extensions));
    // A cancelled dialog and an empty pick both give nothing; when several files come back, only
    // the first path is used.
    if (!picked || picked->files.empty()) co_return std::nullopt;
    co_return picked->files.front().path;
}

std::optional<QString> PdfJobServices::folder(services::KnownFolder folder) const {
    return services::knownFolderPath(folder);
}

int64_t PdfJobServices::nowMicroseconds() const {
    // The system clock itself: the services' clock tells the time to the millisecond only.
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void PdfJobServices::showError(QString message) const {
    morphello::showError(message);
}

void PdfJobServices::console(QString line) const {
    // Flushing after each line makes it appear at once, even when stdout is a pipe and fully
    // buffered.
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

QCoro::Task<std::optional<Bytes>> PdfJobServices::runPageWorker(PageWorker worker, Bytes page) const {
    co_return co_await services::runInWorker(worker, std::move(page));
}

QCoro::Task<> PdfJobServices::writeOwnFile(QString path, Bytes bytes) const {
    co_await services::FileSystem::instance().writeOwnFile(std::move(path), std::move(bytes));
}

QCoro::Task<std::optional<Bytes>> PdfJobServices::readFile(QString path) const {
    // A missing path gives nothing here without reaching the file system read.
    if (!exists(path)) co_return std::nullopt;
    co_return co_await services::FileSystem::instance().readFile(std::move(path));
}

void PdfJobServices::removeOwnFiles(QStringList paths) const {
    services::FileSystem::instance().removeOwnFiles(std::move(paths));
}

bool PdfJobServices::exists(QString path) const {
    return services::FileSystem::instance().exists(path);
}

QCoro::Task<> PdfJobServices::createFolders(QString path) const {
    // mkpath creates every missing parent and succeeds when the folder is already there; it runs
    // on the calling thread, and only a failure throws, naming the path.
    if (!QDir().mkpath(path)) throw services::FileError::fromErrno("Cannot create the folder", path);
    co_return;
}

QCoro::Task<QString> PdfJobServices::saveNewFile(QString target, Bytes bytes) const {
    co_return co_await services::FileSystem::instance().saveNewFile(std::move(target), std::move(bytes));
}

QCoro::Task<Bytes> PdfJobServices::encodeZip(archive::MemoryZip entries, int level) const {
    co_return co_await services::runInWorker(&encodeZipNow, std::move(entries), level);
}

QCoro::Task<QString> PdfJobServices::streamZip(QString target, QStringList files, int level) const {
    co_return co_await services::runInWorker(&streamZipNow, std::move(target), std::move(files), level);
}

const PdfJobServices& PdfJobServices::instance() {
    static const PdfJobServices standard;
    // Installed services always win; installing a null pointer through setInstance brings the
    // standard ones back.
    return installed() ? *installed() : standard;
}

void PdfJobServices::setInstance(std::unique_ptr<PdfJobServices> services) {
    // Replacing the slot destroys the services installed before.
    installed() = std::move(services);
}
