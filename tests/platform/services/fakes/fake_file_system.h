#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "services/file_system.h"

// Files held in memory, for tests of the converter roads. Every operation ends at once (no worker),
// except reads and saves of a held path, which wait until the test releases them: a slow disk or a
// large file, for tests of what happens meanwhile. A failure set with failWrites makes saves and
// own-file writes throw that error, as a full disk would. UI thread only.
class FakeFileSystem : public services::FileSystem {
public:
    struct File {
        services::Bytes bytes;
        QDateTime lastModified = QDateTime(QDate(2026, 12, 16), QTime(15, 5));
    };

    bool exists(const QString& path) const override;
    std::optional<services::FileStatus> status(const QString& path) const override;
    QCoro::Task<services::Bytes> readFile(QString path) const override;
    QCoro::Task<QString> saveNewFile(QString targetPath, services::Bytes bytes) const override;
    QCoro::Task<> writeOwnFile(QString path, services::Bytes bytes) const override;
    void removeOwnFiles(QStringList paths) const override;

    void addFile(const QString& path, services::Bytes bytes = {}, QDateTime lastModified = {});
    void remove(const QString& path) { m_files.erase(path); }
    const std::map<QString, File>& files() const { return m_files; }
    // The paths that saveNewFile wrote, in order.
    const std::vector<QString>& saved() const { return m_saved; }
    // Existence checks asked, in order.
    const std::vector<QString>& existenceChecks() const { return m_checks; }
    void failWrites(std::optional<services::FileError> error) { m_writeError = std::move(error); }
    void failExistenceChecks(std::optional<services::FileError> error) { m_existsError = std::move(error); }
    // Reads and saves of `path` wait from now on until release().
    void hold(const QString& path) { m_held.push_back(path); }
    void release();
    // How many reads and saves wait at a held path.
    int waiting() const { return m_waiting; }

    // Installs a fake file system as the services' one and removes it after.
    static FakeFileSystem& install();
    static void uninstall();

private:
    mutable std::map<QString, File> m_files;
    mutable std::vector<QString> m_saved;
    mutable std::vector<QString> m_checks;
    std::optional<services::FileError> m_writeError;
    std::optional<services::FileError> m_existsError;
    QCoro::Task<> passHold(const QString& path) const;
    std::vector<QString> m_held;
    mutable int m_waiting = 0;
    std::unique_ptr<QObject> m_gate = std::make_unique<QObject>();
};
