/*
 * Builds file errors that carry errno and a sentence naming the file and the reason.
 */
#include "services/file_error.h"

#include <cerrno>
#include <cstring>

namespace services {

FileError::FileError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code) {}

FileError FileError::fromErrno(const char* action, const QString& path) {
    // Read first, before the string calls below can change errno.
    const int code = errno;
    return FileError(code,
                     QString("%1 %2: %3")
                         .arg(QString::fromUtf8(action), path, QString::fromLocal8Bit(std::strerror(code))));
}

}  // namespace services
