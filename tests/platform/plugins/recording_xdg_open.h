#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for the desktop's xdg-open, first on PATH while the object lives: it writes each address
// it is given on a line of its record, writes a line on its output and one on its error output, and
// exits with the status the test chose. Without `withProgram`, PATH leads to no xdg-open at all.
class RecordingXdgOpen {
public:
    explicit RecordingXdgOpen(int exitStatus = 0, bool withProgram = true);
    ~RecordingXdgOpen();

    void setExitStatus(int exitStatus);
    // The addresses received so far, in order.
    QStringList received() const;

private:
    QTemporaryDir m_folder;
    QByteArray m_oldPath;
};
