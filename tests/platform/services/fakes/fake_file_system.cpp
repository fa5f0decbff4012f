/*
 * FakeFileSystem keeps files in a map by path and answers the services' file operations from it.
 * Reads and saves of a held path first await passHold, which suspends on the gate QObject until
 * release() changes the gate's name. A FileError set by the test makes writes or existence checks
 * throw. saveNewFile takes the first free numbered name, and every existence check and saved path
 * is recorded for the test to inspect.
 */
#include "fake_file_system.h"

#include <algorithm>
#include <cerrno>

#include <QCoro/QCoroSignal>
#include <QFileInfo>

#include "services/numbered_name.h"

using services::Bytes;
using services::FileError;

bool FakeFileSystem::exists(const QString& path) const {
    // The check is recorded before the set error is thrown, so a failing check still shows in
    // existenceChecks().
    m_checks.push_back(path);
    if (m_existsError) throw *m_existsError;
    return m_files.count(path) > 0;
}

std::optional<services::FileStatus> FakeFileSystem::status(const QString& path) const {
    const auto found = m_files.find(path);
    if (found == m_files.end()) return std::nullopt;
    return services::FileStatus{static_cast<int64_t>(found->second.bytes.size()), found->second.lastModified};
}

QCoro::Task<> FakeFileSystem::passHold(const QString& path) const {
    // A path that is not held returns at once, and the caller goes on without suspending.
    if (std::find(m_held.begin(), m_held.end(), path) == m_held.end()) co_return;
    ++m_waiting;
    // Any change of the gate's name wakes every coroutine waiting here. m_waiting counts them in
    // the meantime.
    co_await qCoro(m_gate.get(), &QObject::objectNameChanged);
    --m_waiting;
}

void FakeFileSystem::release() {
    // The hold list is emptied before the waiters are woken, so later reads or saves of those
    // paths pass straight through. The name gains one more character, so it always differs and
    // objectNameChanged is emitted.
    m_held.clear();
    // The gate's signal wakes every waiting operation.
    m_gate->setObjectName(m_gate->objectName() + u'x');
}

QCoro::Task<Bytes> FakeFileSystem::readFile(QString path) const {
    co_await passHold(path);
    const auto found = m_files.find(path);
    if (found == m_files.end())
        throw FileError(ENOENT, "Cannot open " + path + ": No such file or directory");
    // A copy: QCoro's return_value moves from a non-const lvalue, which would empty the stored file.
    Bytes copy = found->second.bytes;
    co_return copy;
}

QCoro::Task<QString> FakeFileSystem::saveNewFile(QString targetPath, Bytes bytes) const {
    co_await passHold(targetPath);
    // The hold is passed before the error check, so a failing save of a held path first waits and
    // then throws.
    if (m_writeError) throw *m_writeError;
    // The same naming as the real one: on from the number the target already carries.
    const QFileInfo target(targetPath);
    const services::NumberedName start = services::parseNumberedName(target.fileName());
    // Counting on from the number parsed out of the target name, the first candidate not already
    // in the map is taken. An existing file is never overwritten.
    for (int n = start.number;; ++n) {
        const QString candidate = target.path() + "/" + services::numberedFileName(start.base, n);
        if (m_files.count(candidate)) continue;
        // The new File gets the default lastModified, not the current time.
        m_files[candidate] = File{std::move(bytes)};
        m_saved.push_back(candidate);
        co_return candidate;
    }
}

QCoro::Task<> FakeFileSystem::writeOwnFile(QString path, Bytes bytes) const {
    // Unlike saveNewFile, this ignores holds and overwrites whatever file has the path.
    if (m_writeError) throw *m_writeError;
    m_files[path] = File{std::move(bytes)};
    co_return;
}

void FakeFileSystem::removeOwnFiles(QStringList paths) const {
    // A path that is not in the map is ignored, since erasing a missing key does nothing.
    for (const QString& path : paths) m_files.erase(path);
}

void FakeFileSystem::addFile(const QString& path, Bytes bytes, QDateTime lastModified) {
    File file{std::move(bytes)};
    // An invalid (default) lastModified keeps the File's default time.
    if (lastModified.isValid()) file.lastModified = std::move(lastModified);
    m_files[path] = std::move(file);
}

FakeFileSystem& FakeFileSystem::install() {
    auto fileSystem = std::make_unique<FakeFileSystem>();
    FakeFileSystem& installed = *fileSystem;
    services::FileSystem::setInstance(std::move(fileSystem));
    return installed;
}

void FakeFileSystem::uninstall() {
    services::FileSystem::setInstance(nullptr);
}
