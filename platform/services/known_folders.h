#pragma once

#include <memory>
#include <optional>

#include <QString>

// Known folders of the user. Any thread once made (the registrant makes the standard lookup at start).
//
// - Downloads and Documents follow the desktop's XDG user folders: an absolute XDG_DOWNLOAD_DIR /
//   XDG_DOCUMENTS_DIR in the environment, else the user-dirs.dirs file of $XDG_CONFIG_HOME (or
//   ~/.config), else ~/Downloads and ~/Documents. The folder need not exist.
// - Temporary is a folder of the program's own: made once, when the standard lookup is made, by
//   mkdtemp under the system's temporary folder ($TMPDIR or /tmp) with mode 0700, and removed with
//   everything in it when the lookup goes at a normal exit. Open files in it without following links
//   (FileSystem::writeOwnFile, readFileBytes(path, false)). Nothing when it could not be made.
//   The lookup holds a lock on its folder while it lives (flock on a descriptor of the folder), which
//   the system drops however the process ends; a new standard lookup removes, in a worker, the
//   folders of earlier runs that nobody holds any more (runs that were killed or crashed).
namespace services {

enum class KnownFolder { Downloads, Documents, Temporary };

class KnownFolders {
public:
    KnownFolders();
    virtual ~KnownFolders();
    KnownFolders(const KnownFolders&) = delete;
    KnownFolders& operator=(const KnownFolders&) = delete;

    // The folder's absolute path, or nothing when the system names none.
    virtual std::optional<QString> path(KnownFolder folder) const;

    // The installed lookup (the registrant installs the standard one; tests may install their own).
    // Without an installed one, a standard lookup made on first use answers.
    static const KnownFolders& instance();
    static void setInstance(std::unique_ptr<KnownFolders> folders);

protected:
    // For lookups of tests that answer everything themselves: makes no temporary folder.
    struct NoTemporaryFolder {};
    explicit KnownFolders(NoTemporaryFolder);

private:
    QString m_temporary;       // empty when none was made
    int m_temporaryLock = -1;  // the open, locked folder
};

// Removes the program's temporary folders under `base` (the system's temporary folder) that no
// running lookup holds, with everything in them. Folders of other users are left alone. Blocking.
void removeAbandonedTemporaryFolders(const QString& base);

inline std::optional<QString> knownFolderPath(KnownFolder folder) {
    return KnownFolders::instance().path(folder);
}

}  // namespace services
