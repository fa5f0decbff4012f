#pragma once

#include <stdexcept>

#include <QString>

namespace services {

// A file operation that failed: the system's error number (errno; 0 when none applies) and a sentence
// a person can read, naming the file and the reason ("Cannot write /home/a/Downloads/x.png: No space
// left on device").
class FileError : public std::runtime_error {
public:
    FileError(int code, const QString& message);
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

    // The error for the system call that just failed on `path`, from errno: `action` + " " + path +
    // ": " + the system's text for errno.
    static FileError fromErrno(const char* action, const QString& path);

private:
    int m_code;
};

}  // namespace services
