#pragma once

#include <memory>
#include <optional>

#include <QString>

// Known folders of the user, XDG aware (QStandardPaths honours XDG_DOWNLOAD_DIR, XDG_DOCUMENTS_DIR and
// the user-dirs file). Synchronous, any thread.
namespace services {

enum class KnownFolder { Downloads, Documents, Temporary };

class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    // The folder's absolute path, or nothing when the system names none.
    virtual std::optional<QString> path(KnownFolder folder) const;

    // The installed lookup (the registrant installs the standard one; tests may install their own).
    // Without an installed one, the standard lookup answers.
    static const KnownFolders& instance();
    static void setInstance(std::unique_ptr<KnownFolders> folders);
};

inline std::optional<QString> knownFolderPath(KnownFolder folder) {
    return KnownFolders::instance().path(folder);
}

}  // namespace services
