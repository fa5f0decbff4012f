#pragma once

#include <ctime>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "imaging/codecs.h"
#include "pdf_converters/pdf_row.h"
#include "services/known_folders.h"
#include "services/pdf_rasterizer.h"
#include "zip/zip_archive.h"

// Everything the PDF rows' jobs reach outside their controller, in one place so that tests can answer
// for the dialog, the renderer, the folders, the clock and the messages. The standard implementation
// is the real one. Every call starts on the UI thread; file work and compression run in workers and
// never keep the UI thread waiting.
//
// The file calls are those of services::FileSystem and services::NewFile.
// Failure: the file calls throw std::runtime_error (services::FileError, archive::ZipError) whose
// what() names the file and the reason; it is rethrown at the co_await.
class PdfJobServices {
public:
    virtual ~PdfJobServices() = default;

    virtual services::PdfRasterizer& rasterizer() const;
    // The open-file dialog for one PDF (the size limit and the one-pick-at-a-time rule included):
    // the picked file's path, or nothing.
    virtual QCoro::Task<std::optional<QString>> pickPdfFile() const;
    virtual std::optional<QString> folder(services::KnownFolder folder) const;
    virtual int64_t nowMicroseconds() const;  // since the Unix epoch
    virtual void showError(QString message) const;
    virtual void console(QString line) const;

    // `worker` on a copy of `page`, in a background worker.
    virtual QCoro::Task<std::optional<imaging::Bytes>> runPageWorker(PageWorker worker,
                                                                     imaging::Bytes page) const;
    // A file of the program's own temporary folder, created or overwritten, without following a
    // link at `path`.
    virtual QCoro::Task<> writeOwnFile(QString path, imaging::Bytes bytes) const;
    virtual QCoro::Task<std::optional<imaging::Bytes>> readFile(QString path) const;  // nothing when missing
    // Files of the temporary folder that nothing reads any more: their names are free at once, the
    // data goes in a worker (services::FileSystem::removeOwnFiles).
    virtual void removeOwnFiles(QStringList paths) const;
    virtual bool exists(QString path) const;
    virtual QCoro::Task<> createFolders(QString path) const;
    // A new file in Downloads at `target`, or at the next free name when it is taken; never replaces
    // a file and never leaves a part behind. Returns the path written.
    virtual QCoro::Task<QString> saveNewFile(QString target, imaging::Bytes bytes) const;
    // The archive of `entries` compressed at `level` in a worker, dated now.
    virtual QCoro::Task<imaging::Bytes> encodeZip(archive::MemoryZip entries, int level) const;
    // A streamed archive of those of `files` that exist, saved as saveNewFile does. Returns the path.
    virtual QCoro::Task<QString> streamZip(QString target, QStringList files, int level) const;

    // The installed services; the standard ones when none are installed.
    static const PdfJobServices& instance();
    static void setInstance(std::unique_ptr<PdfJobServices> services);
};
