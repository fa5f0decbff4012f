#include "recording_xdg_open.h"

#include <QFile>

RecordingXdgOpen::RecordingXdgOpen(int exitStatus, bool withProgram) : m_oldPath(qgetenv("PATH")) {
    if (withProgram) setExitStatus(exitStatus);
    // Only this folder: a real xdg-open must not be found instead.
    qputenv("PATH", m_folder.path().toLocal8Bit());
}

RecordingXdgOpen::~RecordingXdgOpen() {
    qputenv("PATH", m_oldPath);
}

void RecordingXdgOpen::setExitStatus(int exitStatus) {
    QFile script(m_folder.filePath(QStringLiteral("xdg-open")));
    script.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Like the real one, it says something on its output and its error output.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\necho \"opening $1\"\n"
                                "echo \"xdg-open: handler says hello\" >&2\nexit %2\n")
                     .arg(m_folder.filePath(QStringLiteral("received")))
                     .arg(exitStatus)
                     .toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList RecordingXdgOpen::received() const {
    QFile record(m_folder.filePath(QStringLiteral("received")));
    if (!record.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
