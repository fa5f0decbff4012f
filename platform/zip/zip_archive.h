#pragma once

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;

// ZIP archives over libzip: every entry deflated at a level given per archive, with a Unix
// permission mode and a modification time. No Qt; any thread, one thread per archive object.
// Failures raise ZipError with libzip's words for them.
namespace archive {

using Bytes = std::vector<uint8_t>;

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An archive built in memory: entries are kept until `encode` compresses them all into one buffer.
class MemoryZip {
public:
    // `bytes.size()` is the entry's size; `mode` its permission bits (0644 is 420).
    void addEntry(std::string name, Bytes bytes, uint32_t mode);
    // The whole archive, every entry deflated at `level` (1 to 9) and dated `modified`. An archive
    // without entries is the 22 bytes of an empty archive.
    Bytes encode(int level, std::time_t modified) const;

private:
    struct Entry {
        std::string name;
        Bytes bytes;
        uint32_t mode;
    };
    std::vector<Entry> m_entries;
};

// An archive streamed into an open file: each added file is read, deflated and written when the
// archive is finished, one file at a time, so that only one file's data is held at once.
class StreamingZip {
public:
    // `fd` is open for writing and positioned at 0; the archive neither owns nor closes it.
    StreamingZip(int fd, int level);
    ~StreamingZip();
    StreamingZip(const StreamingZip&) = delete;
    StreamingZip& operator=(const StreamingZip&) = delete;

    // Adds the regular file at `path` under its own name, with its permission mode and modification
    // time. A missing file or one that is not a regular file (a link among them) is an error.
    void addFile(const std::string& path);
    // Writes every entry and the central directory. The archive takes nothing after this. Without
    // entries the file gets the 22 bytes of an empty archive, so that it is still a valid one.
    void finish();

private:
    struct Output;
    Output* m_output;
    ::zip* m_archive;
    int m_level;
    bool m_empty = true;
};

}  // namespace archive
