#include "services/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include "services/new_file.h"
#include "services/run_in_worker.h"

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

}  // namespace

Bytes readFileBytes(const QString& path, bool followLinks) {
    const int flags = O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    const Descriptor file{::open(QFile::encodeName(path).constData(), flags)};
    if (file.fd < 0) throw FileError::fromErrno("Cannot open", path);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) throw FileError::fromErrno("Cannot read", path);
    if (!S_ISREG(info.st_mode)) throw FileError(EISDIR, "Cannot read " + path + ": not a file");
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
            throw FileError::fromErrno("Cannot write", path);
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

const FileSystem& FileSystem::instance() {
    static const FileSystem real;
    return installed() ? *installed() : real;
}

void FileSystem::setInstance(std::unique_ptr<FileSystem> fileSystem) {
    installed() = std::move(fileSystem);
}

}  // namespace services
