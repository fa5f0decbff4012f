#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <QString>

#include "services/file_error.h"

// Writing a file for the user (into Downloads) so that nothing the user has is ever replaced and no
// half-written file is ever left under a real name. The data goes into an unnamed file of the target
// folder (O_TMPFILE, mode 0644 before the umask), is flushed to disk, and is then given its name by a
// link that refuses to replace: a process killed half way leaves nothing in the folder. On a file
// system without unnamed files, a hidden temporary file (created exclusively, without following
// links) is moved to the name by a rename that refuses to replace. When that name is taken
// meanwhile, the next free name of the numbered sequence is used (photo (2).png goes on with
// photo (3).png). On any failure the temporary file is removed and FileError says why.
//
// Blocking system calls: run it in a worker (runInWorker, or FileSystem::saveNewFile), never on the UI
// thread. Any thread, one NewFile per thread at a time.
namespace services {

class NewFile {
public:
    // Unnamed: an unnamed file where the file system has them, else the hidden one. Hidden: always
    // the hidden file, the road of file systems without unnamed files.
    enum class Temporary { Unnamed, Hidden };

    // Creates the temporary file in the folder of `targetPath` (the path the file is meant to have).
    // Throws FileError when the folder cannot take a new file.
    explicit NewFile(const QString& targetPath, Temporary temporary = Temporary::Unnamed);
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~NewFile();

    // The open temporary file, for a writer that wants the descriptor itself (an archive writer);
    // it must write through this descriptor and leave the file in its place. -1 after commit().
    int fd() const { return m_fd; }

    // Appends all of `bytes`; throws FileError (disk full, ...).
    void write(std::span<const uint8_t> bytes);
    // Flushes the data to disk and gives the file its name; returns the path it took. Throws FileError;
    // the temporary file is gone then (after the destructor at the latest).
    QString commit();

private:
    void removeTemporary();
    // Gives the written file the name `candidate`; false when the name is taken. Throws FileError.
    bool name(const QString& candidate);

    QString m_targetPath;
    QString m_temporaryPath;  // empty for an unnamed file
    int m_fd = -1;
    bool m_committed = false;
};

// The whole road in one call: `bytes` written as a new file at `targetPath` or the next free name.
// Returns the path written. Throws FileError.
QString writeNewFile(const QString& targetPath, std::span<const uint8_t> bytes);

}  // namespace services
