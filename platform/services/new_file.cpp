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

// Makes the new directory entry itself durable. A folder that cannot be synced costs only that.
void syncFolder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

NewFile::NewFile(const QString& targetPath) : m_targetPath(targetPath) {
    const QFileInfo target(targetPath);
    const QString folder = target.path();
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
    if (::fsync(m_fd) != 0 || ::close(std::exchange(m_fd, -1)) != 0) {
        const FileError error = FileError::fromErrno("Cannot write", m_targetPath);
        removeTemporary();
        throw error;
    }
    const QFileInfo target(m_targetPath);
    const QString folder = target.path();
    const NumberedName start = parseNumberedName(target.fileName());
    const QByteArray from = encoded(m_temporaryPath);
    for (int n = start.number;; ++n) {
        const QString candidate = folder + "/" + numberedFileName(start.base, n);
        bool moved = false;
        try {
            moved = renameWithoutReplacing(from, encoded(candidate), candidate);
        } catch (...) {
            removeTemporary();
            throw;
        }
        if (moved) {
            m_committed = true;
            syncFolder(folder);
            return candidate;
        }
    }
}

QString writeNewFile(const QString& targetPath, std::span<const uint8_t> bytes) {
    NewFile file(targetPath);
    file.write(bytes);
    return file.commit();
}

}  // namespace services
