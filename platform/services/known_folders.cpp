#include "services/known_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace services {

namespace {

std::unique_ptr<KnownFolders>& installed() {
    static std::unique_ptr<KnownFolders> folders;
    return folders;
}

}  // namespace

std::optional<QString> KnownFolders::path(KnownFolder folder) const {
    // An absolute XDG_*_DIR in the environment wins over the user-dirs file that QStandardPaths reads.
    const char* variable = nullptr;
    QStandardPaths::StandardLocation location = QStandardPaths::TempLocation;
    switch (folder) {
        case KnownFolder::Downloads:
            variable = "XDG_DOWNLOAD_DIR";
            location = QStandardPaths::DownloadLocation;
            break;
        case KnownFolder::Documents:
            variable = "XDG_DOCUMENTS_DIR";
            location = QStandardPaths::DocumentsLocation;
            break;
        case KnownFolder::Temporary: break;
    }
    if (variable) {
        const QString fromEnvironment = qEnvironmentVariable(variable);
        if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
            return QDir::cleanPath(fromEnvironment);
    }
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

const KnownFolders& KnownFolders::instance() {
    static const KnownFolders standard;
    return installed() ? *installed() : standard;
}

void KnownFolders::setInstance(std::unique_ptr<KnownFolders> folders) {
    installed() = std::move(folders);
}

}  // namespace services
