#include "services/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "services/new_file.h"
#include "services/run_in_worker.h"
#include "workers/pool.h"

namespace services {

namespace {

std::unique_ptr<FileSystem>& installed() {
    static std::unique_ptr<FileSystem> fileSystem;
    return fileSystem;
}

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

QString saveBytes(QString targetPath, Bytes bytes) {
    return writeNewFile(targetPath, bytes);
}

FileError notRegular(const QString& path, mode_t mode) {
    return FileError(S_ISDIR(mode) ? EISDIR : EINVAL, "Cannot open " + path + ": not a regular file");
}

void removeAll(const std::vector<QByteArray>& paths) {
    for (const QByteArray& path : paths) ::unlink(path.constData());
}

}  // namespace

void requireRegularFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw FileError::fromErrno("Cannot open", path);
    if (!S_ISREG(info.st_mode)) throw notRegular(path, info.st_mode);
}

Bytes readFileBytes(const QString& path, bool followLinks) {
    const QByteArray name = QFile::encodeName(path);
    // Tested before the open, so that a device is never opened at all.
    struct stat info {};
    const int found = followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    if (found != 0) throw FileError::fromErrno("Cannot open", path);
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) throw notRegular(path, info.st_mode);
    // O_NONBLOCK: should a FIFO have taken the name since, the open returns at once instead of
    // waiting for a writer, and the test of what was opened refuses it. Reads of a regular file
    // are the same with the flag or without.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    const Descriptor file{::open(name.constData(), flags)};
    if (file.fd < 0) throw FileError::fromErrno("Cannot open", path);
    if (::fstat(file.fd, &info) != 0) throw FileError::fromErrno("Cannot read", path);
    if (!S_ISREG(info.st_mode)) throw notRegular(path, info.st_mode);
    Bytes bytes;
    // Read to the end, whatever the size said: a file that grows or shrinks meanwhile gives what it
    // held when the reading reached its end.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError::fromErrno("Cannot read", path);
        }
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    bytes.resize(used);
    return bytes;
}

void writeOwnFileBytes(const QString& path, const Bytes& bytes) {
    const Descriptor file{::open(QFile::encodeName(path).constData(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0) throw FileError::fromErrno("Cannot create", path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            const FileError error = FileError::fromErrno("Cannot write", path);
            // The name was opened without following a link, so this removes the file just written.
            ::unlink(QFile::encodeName(path).constData());
            throw error;
        }
        done += static_cast<size_t>(written);
    }
}

bool FileSystem::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

std::optional<FileStatus> FileSystem::status(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    return FileStatus{info.size(), info.lastModified()};
}

QCoro::Task<Bytes> FileSystem::readFile(QString path) const {
    co_return co_await runInWorker(&readFileBytes, std::move(path), true);
}

QCoro::Task<QString> FileSystem::saveNewFile(QString targetPath, Bytes bytes) const {
    co_return co_await runInWorker(&saveBytes, std::move(targetPath), std::move(bytes));
}

QCoro::Task<> FileSystem::writeOwnFile(QString path, Bytes bytes) const {
    co_await runInWorker(&writeOwnFileBytes, std::move(path), std::move(bytes));
}

void FileSystem::removeOwnFiles(QStringList paths) const {
    std::vector<QByteArray> aside;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        const QByteArray hidden =
            QFile::encodeName(file.path() + "/." + file.fileName().left(64) + "." +
                              QString::number(QRandomGenerator::system()->generate64(), 16) + ".removed");
        if (::rename(QFile::encodeName(path).constData(), hidden.constData()) == 0) {
            aside.push_back(hidden);
        } else if (errno != ENOENT) {
            ::unlink(QFile::encodeName(path).constData());
        }
    }
    if (aside.empty()) return;
    try {
        workers::post([aside] { removeAll(aside); });
    } catch (const workers::StartFailure&) {
        removeAll(aside);
    }
}

const FileSystem& FileSystem::instance() {
    static const FileSystem real;
    return installed() ? *installed() : real;
}

void FileSystem::setInstance(std::unique_ptr<FileSystem> fileSystem) {
    installed() = std::move(fileSystem);
}

}  // namespace services
