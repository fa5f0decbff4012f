/*
 * Builds ZIP archives with libzip in two ways. MemoryZip keeps entries in memory and, on encode,
 * writes them into a libzip buffer source, then reads the finished bytes back out. StreamingZip
 * wraps the caller's file descriptor in a function source, through Output::callback. Its addFile
 * only registers each file, and finish makes libzip read, deflate and write them all. Both share
 * addEntry for compression, Unix mode and time, and the fail helpers that raise ZipError. libzip
 * writes nothing for an archive without entries, so both write the fixed record kEmptyArchive
 * themselves.
 */
#include "zip/zip_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include <zip.h>

namespace archive {

namespace {

// The message is built before zip_error_fini, because the text it uses belongs to `error`.
[[noreturn]] void fail(const std::string& what, zip_error_t* error) {
    const std::string message = what + ": " + zip_error_strerror(error);
    zip_error_fini(error);
    throw ZipError(message);
}

[[noreturn]] void fail(const std::string& what, zip_t* archive) {
    throw ZipError(what + ": " + zip_strerror(archive));
}

// The end-of-central-directory record alone: the whole of an archive with no entries, which libzip
// does not write.
constexpr uint8_t kEmptyArchive[22] = {0x50, 0x4b, 0x05, 0x06};

// "out/a/b.png" gives "b.png", a path with no slash comes back whole, and a trailing slash gives
// an empty name.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds `source` as `name`: deflated at `level`, a regular file of `mode` in Unix attributes.
void addEntry(zip_t* archive, const std::string& name, zip_source_t* source, int level, uint32_t mode,
              std::time_t modified) {
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // When the add fails the archive has not taken the source, so it is freed here. On success the
    // archive owns it.
    if (index < 0) {
        zip_source_free(source);
        fail("cannot add " + name, archive);
    }
    const auto entry = zip_uint64_t(index);
    // Unix attributes go in the high 16 bits. An st_mode of 0100755 is masked to 0755 and marked a
    // regular file again before the shift.
    if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0 ||
        zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX,
                                         (S_IFREG | (mode & 07777)) << 16) != 0 ||
        zip_file_set_mtime(archive, entry, modified, 0) != 0) {
        fail("cannot describe " + name, archive);
    }
}

}  // namespace

void MemoryZip::addEntry(std::string name, Bytes bytes, uint32_t mode) {
    m_entries.push_back({std::move(name), std::move(bytes), mode});
}

Bytes MemoryZip::encode(int level, std::time_t modified) const {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that the archive writes into.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) fail("cannot make the archive buffer", &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        // The archive did not take the buffer, so it is freed here.
        zip_source_free(buffer);
        fail("cannot start the archive", &error);
    }
    // Kept past zip_close, which writes the finished archive into it.
    zip_source_keep(buffer);
    try {
        for (const Entry& entry : m_entries) {
            // The entry's bytes are only deflated at zip_close, and the entries are unchanged
            // until then.
            zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
            if (!source) fail("cannot add " + entry.name, archive);
            archive::addEntry(archive, entry.name, source, level, entry.mode, modified);
        }
        // A failed close leaves the archive open, so the catch below discards it.
        if (zip_close(archive) != 0) fail("cannot write the archive", archive);
    } catch (...) {
        // Discarding writes nothing. The buffer survives it through the extra reference from
        // zip_source_keep, so it is freed too.
        zip_discard(archive);
        zip_source_free(buffer);
        throw;
    }
    // With no entries libzip wrote nothing, so the fixed record is returned instead of the buffer.
    if (m_entries.empty()) {
        zip_source_free(buffer);
        return Bytes(std::begin(kEmptyArchive), std::end(kEmptyArchive));
    }
    Bytes out;
    zip_stat_t stat;
    // The stat gives the written size; opening reads from the start.
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw ZipError("cannot read the written archive");
    }
    out.resize(stat.size);
    const zip_int64_t read = zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    // A short read counts as a failure, like a negative one.
    if (read < 0 || zip_uint64_t(read) != stat.size) throw ZipError("cannot read the written archive");
    return out;
}

// The archive's output: a libzip source that writes to the caller's file descriptor. libzip writes
// each local header, the entry's data, then seeks back to complete the header, and the central
// directory last.
struct StreamingZip::Output {
    int fd;
    zip_error_t error;
    // Records the errno as a write error; libzip sees -1 and then fetches it through
    // ZIP_SOURCE_ERROR.
    zip_int64_t failed(int errorCode) {
        zip_error_set(&error, ZIP_ER_WRITE, errorCode);
        return -1;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<Output*>(state);
        switch (command) {
            case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
            case ZIP_SOURCE_STAT: {
                // A new, empty archive: nothing to read back.
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
                if (!stat) return -1;
                zip_stat_init(stat);
                stat->size = 0;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            // Lets libzip open a source with no data as a new archive.
            case ZIP_SOURCE_ACCEPT_EMPTY: return 1;
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_BEGIN_WRITE:
            case ZIP_SOURCE_COMMIT_WRITE:
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
            // There is nothing to set up, commit or release: the descriptor stays the caller's.
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_READ:
            case ZIP_SOURCE_SEEK:
            // The archive starts empty, so there is never anything to read back.
            case ZIP_SOURCE_TELL: return 0;
            case ZIP_SOURCE_WRITE: {
                const auto* bytes = static_cast<const uint8_t*>(data);
                zip_uint64_t left = length;
                // Partial writes continue with the rest. A 64 KiB chunk that writes 4096 bytes
                // loops for the remaining 61440, and EINTR retries the same chunk.
                while (left > 0) {
                    const ssize_t put = ::write(self->fd, bytes, left);
                    if (put < 0 && errno == EINTR) continue;
                    if (put <= 0) return self->failed(errno);
                    bytes += put, left -= zip_uint64_t(put);
                }
                return zip_int64_t(length);
            }
            case ZIP_SOURCE_SEEK_WRITE: {
                auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &self->error);
                if (!args) return -1;
                // libzip seeks back here to complete each local header once the entry's size is
                // known.
                if (lseek(self->fd, args->offset, args->whence) < 0) return self->failed(errno);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE: {
                // The current offset, which libzip uses for positions in the central directory.
                const off_t at = lseek(self->fd, 0, SEEK_CUR);
                if (at < 0) return self->failed(errno);
                return zip_int64_t(at);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, length);
            default: zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
};

// Output is made first because the callback needs its address. The failure paths delete it
// themselves, since the destructor does not run for a constructor that throws.
StreamingZip::StreamingZip(int fd, int level)
    : m_output(new Output{fd, {}}), m_archive(nullptr), m_level(level) {
    zip_error_init(&m_output->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_function_create(&Output::callback, m_output, &error);
    if (!output) {
        delete m_output;
        fail("cannot make the archive's output", &error);
    }
    m_archive = zip_open_from_source(output, ZIP_TRUNCATE, &error);
    if (!m_archive) {
        zip_source_free(output);
        delete m_output;
        fail("cannot start the archive", &error);
    }
}

StreamingZip::~StreamingZip() {
    // An unfinished archive is discarded without being written.
    if (m_archive) zip_discard(m_archive);
    zip_error_fini(&m_output->error);
    delete m_output;
}

void StreamingZip::addFile(const std::string& path) {
    if (!m_archive) throw ZipError("the archive is finished");
    struct stat info;
    // lstat reports a link as a link, so S_ISREG rejects it instead of following it.
    if (lstat(path.c_str(), &info) != 0) throw ZipError("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw ZipError(path + " is not a regular file");
    zip_error_t error;
    zip_error_init(&error);
    // Read when the archive is finished, not now.
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!source) fail("cannot read " + path, &error);
    addEntry(m_archive, baseName(path), source, m_level, info.st_mode, info.st_mtime);
    m_empty = false;
}

void StreamingZip::finish() {
    if (!m_archive) throw ZipError("the archive is finished");
    // After a failed close m_archive stays set, so the destructor still discards it.
    if (zip_close(m_archive) != 0) fail("cannot write the archive", m_archive);
    m_archive = nullptr;
    if (m_empty) {
        // Only an empty archive needs this: libzip wrote nothing to the descriptor.
        if (::write(m_output->fd, kEmptyArchive, sizeof kEmptyArchive) != ssize_t(sizeof kEmptyArchive)) {
            throw ZipError(std::string("cannot write the archive: ") + std::strerror(errno));
        }
    }
}

}  // namespace archive
