#include "services/known_folders.h"

#include <fcntl.h>
#include <stdlib.h>  // mkdtemp
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "workers/pool.h"

namespace services {

namespace {

constexpr QLatin1StringView kTemporaryPrefix("morphello-");

std::unique_ptr<KnownFolders>& installed() {
    static std::unique_ptr<KnownFolders> folders;
    return folders;
}

QString systemTemporaryFolder() {
    const QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) return QStringLiteral("/tmp");
    return QDir::cleanPath(base);
}

// The folder at `path`, opened and locked; -1 when it cannot be opened or another descriptor holds
// its lock (flock locks of two opens exclude each other, also within one process).
int lockFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the folder open at `fd` is still the one at `path`.
bool stillAt(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

struct OwnFolder {
    QString path;
    int lock = -1;
};

OwnFolder makeOwnTemporaryFolder() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        // mkdtemp makes the folder with mode 0700, under a name nobody can take before us.
        QByteArray pattern =
            QFile::encodeName(systemTemporaryFolder() + "/" + kTemporaryPrefix + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(pattern.data())) return {};
        // Until it is locked, another start may take the new folder for an abandoned one: it then holds
        // the lock or has removed the folder, and the folder is left to it.
        const int lock = lockFolder(pattern);
        if (lock >= 0 && stillAt(lock, pattern)) return {QFile::decodeName(pattern), lock};
        if (lock >= 0) ::close(lock);
    }
    return {};
}

std::optional<QString> userFolder(const char* variable, QStandardPaths::StandardLocation location) {
    // An absolute XDG_*_DIR in the environment wins over the user-dirs file that QStandardPaths reads.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

KnownFolders::KnownFolders() {
    const OwnFolder own = makeOwnTemporaryFolder();
    m_temporary = own.path;
    m_temporaryLock = own.lock;
    // In a worker: an abandoned folder may hold hundreds of megabytes of pages. Without a worker
    // thread the folders wait for the next start.
    try {
        workers::post([base = systemTemporaryFolder()] { removeAbandonedTemporaryFolders(base); });
    } catch (const workers::StartFailure&) {
    }
}

KnownFolders::KnownFolders(NoTemporaryFolder) {}

KnownFolders::~KnownFolders() {
    // removeRecursively removes links themselves, never what they point to.
    if (!m_temporary.isEmpty()) QDir(m_temporary).removeRecursively();
    if (m_temporaryLock >= 0) ::close(m_temporaryLock);
}

void removeAbandonedTemporaryFolders(const QString& base) {
    const QStringList names = QDir(base).entryList({kTemporaryPrefix + QStringLiteral("??????")},
                                                   QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(base + "/" + name);
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const int lock = lockFolder(path);
        if (lock < 0) continue;  // its run goes on
        if (stillAt(lock, path)) QDir(QFile::decodeName(path)).removeRecursively();
        ::close(lock);
    }
}

std::optional<QString> KnownFolders::path(KnownFolder folder) const {
    switch (folder) {
        case KnownFolder::Downloads: return userFolder("XDG_DOWNLOAD_DIR", QStandardPaths::DownloadLocation);
        case KnownFolder::Documents:
            return userFolder("XDG_DOCUMENTS_DIR", QStandardPaths::DocumentsLocation);
        case KnownFolder::Temporary:
            if (m_temporary.isEmpty()) return std::nullopt;
            return m_temporary;
    }
    return std::nullopt;
}

const KnownFolders& KnownFolders::instance() {
    if (installed()) return *installed();
    // Made only when nothing is installed: every standard lookup makes a temporary folder.
    static const KnownFolders standard;
    return standard;
}

void KnownFolders::setInstance(std::unique_ptr<KnownFolders> folders) {
    installed() = std::move(folders);
}

}  // namespace services
