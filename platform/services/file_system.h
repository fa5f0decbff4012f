#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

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
    // link at `path` (mode 0600). UI thread, written in a worker.
    virtual QCoro::Task<> writeOwnFile(QString path, Bytes bytes) const;

    // The installed file system; the real one when none is installed.
    static const FileSystem& instance();
    static void setInstance(std::unique_ptr<FileSystem> fileSystem);
};

// The blocking forms behind the standard implementation, for code that already runs in a worker.
// `followLinks` false refuses a link at `path` (files of the program's own temporary folder).
Bytes readFileBytes(const QString& path, bool followLinks = true);
void writeOwnFileBytes(const QString& path, const Bytes& bytes);

}  // namespace services
