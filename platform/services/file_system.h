#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "services/file_error.h"

// The file operations of the converter roads, behind one interface so that tests can answer with
// files of their own and make writes fail. The standard implementation is the real file system; its
// blocking calls run in a worker (runInWorker), so the UI thread never waits for a disk.
//
// Failure: FileError (errno and a sentence naming the file and the reason), thrown by the call or
// rethrown at its co_await.
namespace services {

using Bytes = std::vector<uint8_t>;

struct FileStatus {
    int64_t size = 0;
    QDateTime lastModified;  // local time
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Whether something exists at `path` (a link counts as what it points to). Synchronous, any thread.
    virtual bool exists(const QString& path) const;
    // Size and modification time of the file at `path`, or nothing when there is none. Synchronous.
    virtual std::optional<FileStatus> status(const QString& path) const;
    // The whole file (links followed: the user may pick one). Started on the UI thread, read in a worker.
    virtual QCoro::Task<Bytes> readFile(QString path) const;
    // A new file for the user (Downloads) at `targetPath` or the next free numbered name, written as
    // NewFile does: never replaces, never leaves a part behind. Returns the path written. UI thread,
    // written in a worker.
    virtual QCoro::Task<QString> saveNewFile(QString targetPath, Bytes bytes) const;
    // A file of the program's own temporary folder, created or overwritten, opened without following a
    // link at `path` (mode 0600). A write that fails removes the file: a part of it would only hold
    // the disk. UI thread, written in a worker.
    virtual QCoro::Task<> writeOwnFile(QString path, Bytes bytes) const;
    // Files of the program's own temporary folder that nothing reads any more. Their names are free
    // when the call returns (each file is first moved aside under a hidden name of its folder, which
    // is quick), so a file written under one of them next is never removed by it; the data goes in a
    // worker, since freeing hundreds of megabytes takes the disk a while. Files already gone are
    // passed over. UI thread.
    virtual void removeOwnFiles(QStringList paths) const;

    // The installed file system; the real one when none is installed.
    static const FileSystem& instance();
    static void setInstance(std::unique_ptr<FileSystem> fileSystem);
};

// The blocking forms behind the standard implementation, for code that already runs in a worker.
// `followLinks` false refuses a link at `path` (files of the program's own temporary folder).
// Only a regular file is read: a FIFO, a device or a folder is refused before anything is read, and
// it is opened without waiting, so such a file never holds the reader (a FIFO would until a writer
// came).
Bytes readFileBytes(const QString& path, bool followLinks = true);
void writeOwnFileBytes(const QString& path, const Bytes& bytes);

// Throws FileError ("Cannot open <path>: not a regular file", or the reason it cannot be looked at)
// unless `path` names a regular file, a link followed to what it points to. For paths handed to
// another reader (the PDF renderer), which would wait for good on a FIFO. One stat; any thread.
void requireRegularFile(const QString& path);

}  // namespace services
