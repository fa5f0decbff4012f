/*
 * Helpers that read and write the tests' folders directly with QFile and QDir. FileSizeLimit saves
 * the old SIGXFSZ action and RLIMIT_FSIZE, ignores the signal, lowers the limit, and restores both
 * on destruction.
 */
#include "test_files.h"

#include <QDir>
#include <QFile>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a marker instead of an error, so it shows up in an
    // equality failure.
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

void putFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // If the open fails, nothing is written and nothing is reported.
    if (file.open(QIODevice::WriteOnly)) file.write(contents);
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &m_signal);
    ::getrlimit(RLIMIT_FSIZE, &m_limit);
    rlimit limit = m_limit;
    // Only the soft limit changes; the hard limit copied from the saved limits stays.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_limit);
    ::sigaction(SIGXFSZ, &m_signal, nullptr);
}
