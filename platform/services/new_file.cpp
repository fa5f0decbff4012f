#include "services/new_file.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QByteArray>
#include <QFileInfo>
#include <QRandomGenerator>

#include "services/numbered_name.h"

namespace services {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Moves `from` to `to` only when nothing is at `to`. False when `to` is taken; FileError otherwise.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to, const QString& shownTarget) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // File systems without the flag: a hard link fails when the name is taken, then the temporary
    // name goes.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw FileError::fromErrno("Cannot save", shownTarget);
    if (::link(from.constData(), to.constData()) != 0) {
        if (errno == EEXIST) return false;
        throw FileError::fromErrno("Cannot save", shownTarget);
    }
    ::unlink(from.constData());
    return true;
}

// Links the unnamed file open at `fd` to `to`, never replacing. False when `to` is taken. The link
// goes through the descriptor's entry in /proc: linking the descriptor itself (AT_EMPTY_PATH) is
// allowed only to privileged processes.
bool linkWithoutReplacing(int fd, const QByteArray& to, const QString& shownTarget) {
    const QByteArray from = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    throw FileError::fromErrno("Cannot save", shownTarget);
}

// Makes the new directory entry itself durable. A folder that cannot be synced costs only that.
void syncFolder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

NewFile::NewFile(const QString& targetPath, Temporary temporary) : m_targetPath(targetPath) {
    const QFileInfo target(targetPath);
    const QString folder = target.path();
    if (temporary == Temporary::Unnamed && ::access("/proc/self/fd", X_OK) == 0) {
        m_fd = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (m_fd >= 0) return;
        // Kernels and file systems without unnamed files answer with one of these; anything else is
        // the folder's own refusal.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw FileError::fromErrno("Cannot create a file in", folder);
    }
    // Hidden, and unlike any name the numbering gives; retried on the rare clash with another save.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QString(".%1.%2.part")
                                 .arg(target.fileName().left(64))
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar('0'));
        const QString candidate = folder + "/" + name;
        m_fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0644);
        if (m_fd >= 0) {
            m_temporaryPath = candidate;
            return;
        }
        if (errno != EEXIST) throw FileError::fromErrno("Cannot create a file in", folder);
    }
    throw FileError(EEXIST, "Cannot create a file in " + folder + ": no free temporary name");
}

NewFile::~NewFile() {
    if (!m_committed) removeTemporary();
}

void NewFile::removeTemporary() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporaryPath.isEmpty()) ::unlink(encoded(m_temporaryPath).constData());
    m_temporaryPath.clear();
}

void NewFile::write(std::span<const uint8_t> bytes) {
    if (m_fd < 0) throw FileError(EBADF, "Cannot write " + m_targetPath + ": the file is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            const FileError error = FileError::fromErrno("Cannot write", m_targetPath);
            removeTemporary();
            throw error;
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
}

QString NewFile::commit() {
    if (m_fd < 0) throw FileError(EBADF, "Cannot save " + m_targetPath + ": the file is closed");
    // Data on disk before the name appears, so a crash never shows a short file under the name.
    // A hidden file is closed first; an unnamed one is linked through its descriptor.
    if (::fsync(m_fd) != 0 || (!m_temporaryPath.isEmpty() && ::close(std::exchange(m_fd, -1)) != 0)) {
        const FileError error = FileError::fromErrno("Cannot write", m_targetPath);
        removeTemporary();
        throw error;
    }
    const QFileInfo target(m_targetPath);
    const QString folder = target.path();
    const NumberedName start = parseNumberedName(target.fileName());
    for (int n = start.number;; ++n) {
        const QString candidate = folder + "/" + numberedFileName(start.base, n);
        bool named = false;
        try {
            named = name(candidate);
        } catch (...) {
            removeTemporary();
            throw;
        }
        if (named) {
            m_committed = true;
            // An unnamed file's data was flushed above: its close has nothing left to report.
            if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
            syncFolder(folder);
            return candidate;
        }
    }
}

bool NewFile::name(const QString& candidate) {
    if (m_temporaryPath.isEmpty()) return linkWithoutReplacing(m_fd, encoded(candidate), candidate);
    return renameWithoutReplacing(encoded(m_temporaryPath), encoded(candidate), candidate);
}

QString writeNewFile(const QString& targetPath, std::span<const uint8_t> bytes) {
    NewFile file(targetPath);
    file.write(bytes);
    return file.commit();
}

}  // namespace services
