#include "services/known_folders.h"

#include <stdlib.h>  // mkdtemp

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace services {

namespace {

std::unique_ptr<KnownFolders>& installed() {
    static std::unique_ptr<KnownFolders> folders;
    return folders;
}

QString makeOwnTemporaryFolder() {
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QStringLiteral("/tmp");
    // mkdtemp makes the folder with mode 0700, under a name nobody can take before us.
    QByteArray pattern = QFile::encodeName(QDir::cleanPath(base) + "/morphello-XXXXXX");
    if (!::mkdtemp(pattern.data())) return {};
    return QFile::decodeName(pattern);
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

KnownFolders::KnownFolders() : m_temporary(makeOwnTemporaryFolder()) {}

KnownFolders::KnownFolders(NoTemporaryFolder) {}

KnownFolders::~KnownFolders() {
    // removeRecursively removes links themselves, never what they point to.
    if (!m_temporary.isEmpty()) QDir(m_temporary).removeRecursively();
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
    static const KnownFolders standard;
    return installed() ? *installed() : standard;
}

void KnownFolders::setInstance(std::unique_ptr<KnownFolders> folders) {
    installed() = std::move(folders);
}

}  // namespace services
