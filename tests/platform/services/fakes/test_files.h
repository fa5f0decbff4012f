#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files of the tests' own folders, read and written without the code under test, and a full disk.

// GoogleTest shows a text (and a list of them) as its characters.
void PrintTo(const QString& text, std::ostream* out);

// The whole file, or "<missing>".
QByteArray contentsOf(const QString& path);
// Writes `contents` as the whole file.
void putFile(const QString& path, const QByteArray& contents);
// Every entry of the folder, hidden ones included, by name.
QStringList folderEntries(const QString& folder);

// While it lives, no file of the process grows past `bytes`: a write makes what fits and then fails
// with EFBIG, as one on a full disk fails with ENOSPC (and SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_limit{};
    struct sigaction m_signal {};
};
