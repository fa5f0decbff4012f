/*
 * Tests archive::MemoryZip and archive::StreamingZip by writing archives into a fresh temporary
 * folder and checking them with outside tools. unzip checks integrity and extracts entries, and
 * the DESCRIBE_ZIP Python script prints each entry's name, mode, method, deflate option bits and
 * size for exact comparison. SetUp creates the folder with mkdtemp and TearDown removes it with
 * everything inside, so tests share no files.
 */
#include "zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using archive::Bytes;

namespace {

std::string run(const std::string& command) {
    std::string out;
    // Redirecting stderr into the pipe puts tool error messages into the returned text, where a
    // failing comparison shows them.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    const int status = pclose(pipe);
    // The appended exit status means a command that fails never matches an expected output such as
    // "done\n".
    if (status != 0) out += "[exit " + std::to_string(status) + "]";
    return out;
}

// Python's view of the archive: testzip() and each entry (name, mode, method, deflate option bits,
// size). Deflate option bits as libzip sets them: 0 normal (levels 3 to 7), 2 fast (levels 1 and 2).
std::string described(const fs::path& archive) {
    // DESCRIBE_ZIP must be a string literal defined at build time, because the compiler joins it
    // to the neighbouring literals.
    return run("python3 '" DESCRIBE_ZIP "' '" + archive.string() + "'");
}

bool unzipTests(const fs::path& archive) {
    return run("unzip -tq '" + archive.string() + "'").find("No errors detected") != std::string::npos;
}

Bytes somePage(size_t size, unsigned seed) {
    // Compressible but not trivial, like an uncompressed page image.
    std::mt19937 random(seed);
    Bytes bytes(size);
    // Each run of 251 bytes has 200 bytes of 255 and then 51 random bytes, so index 199 is 255 and
    // index 200 is random. The fixed seed makes the same page every time.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i % 251 < 200 ? 255 : random() % 256);
    return bytes;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened yields an empty result.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class ZipArchive : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zip_archive_test.XXXXXX";
        // mkdtemp fills in the XXXXXX of the array in place. An ASSERT failing in SetUp stops the
        // test before its body runs.
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ZipArchive, inMemoryEntriesKeepOrderModeAndTheFastLevel) {
    archive::MemoryZip archive;
    // Mode 420 is octal 0644. The script prints it with the regular-file bits as 0o100644.
    archive.addEntry("page_1.gif", somePage(100000, 1), 420);
    archive.addEntry("page_3.gif", somePage(5000, 3), 420);
    // An empty entry is still expected with method 8 (deflate) and size 0.
    archive.addEntry("page_2.gif", {}, 420);
    const fs::path path = folder / "memory.zip";
    writeFile(path, archive.encode(1, 1700000000));
    EXPECT_TRUE(unzipTests(path));
    // Entries must appear in the order they were added, not sorted by name, and all with the fast
    // option bits 2.
    EXPECT_EQ(described(path),
              "testzip None\n"
              "page_1.gif 0o100644 8 2 100000\n"
              "page_3.gif 0o100644 8 2 5000\n"
              "page_2.gif 0o100644 8 2 0\n");
}

TEST_F(ZipArchive, inMemoryContentComesBackAsGiven) {
    const Bytes page = somePage(300000, 7);
    archive::MemoryZip archive;
    archive.addEntry("page_1.png", page, 420);
    const fs::path path = folder / "memory.zip";
    writeFile(path, archive.encode(1, 1700000000));
    ASSERT_EQ(run("cd '" + folder.string() + "' && unzip -q memory.zip && echo done"), "done\n");
    EXPECT_EQ(readFile(folder / "page_1.png"), page);
}

TEST_F(ZipArchive, anInMemoryArchiveWithoutEntriesIsAValidEmptyOne) {
    const fs::path path = folder / "empty.zip";
    writeFile(path, archive::MemoryZip().encode(1, 1700000000));
    // 22 bytes is exactly one end-of-central-directory record with no comment, which is all an
    // empty ZIP holds.
    EXPECT_EQ(fs::file_size(path), 22u);
    EXPECT_EQ(described(path), "testzip None\n");
}

TEST_F(ZipArchive, aStreamedArchiveWithoutEntriesIsAValidEmptyOne) {
    const fs::path path = folder / "empty.zip";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    archive::StreamingZip(fd, 6).finish();
    close(fd);
    EXPECT_EQ(fs::file_size(path), 22u);
    EXPECT_EQ(described(path), "testzip None\n");
}

TEST_F(ZipArchive, streamingTakesEachFilesNameModeAndTimeAtTheNormalLevel) {
    const Bytes first = somePage(2'000'000, 1), second = somePage(70000, 2);
    writeFile(folder / "page_1.bmp", first);
    writeFile(folder / "page_2.bmp", second);
    writeFile(folder / "page_4.bmp", {});
    // With mode 0600, page_2.bmp's entry must carry 0o100600 while the others keep 0o100644.
    chmod((folder / "page_2.bmp").c_str(), 0600);
    const fs::path path = folder / "out.zip";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    {
        archive::StreamingZip archive(fd, 6);
        // The files are added out of name order to show that streaming keeps the order of the
        // addFile calls.
        for (const char* name : {"page_2.bmp", "page_1.bmp", "page_4.bmp"}) archive.addFile(folder / name);
        archive.finish();
    }
    close(fd);
    EXPECT_TRUE(unzipTests(path));
    EXPECT_EQ(described(path),
              "testzip None\n"
              "page_2.bmp 0o100600 8 0 70000\n"
              "page_1.bmp 0o100644 8 0 2000000\n"
              "page_4.bmp 0o100644 8 0 0\n");
    ASSERT_EQ(run("cd '" + folder.string() + "' && mkdir x && cd x && unzip -q ../out.zip && echo done"),
              "done\n");
    EXPECT_EQ(readFile(folder / "x" / "page_1.bmp"), first);
    // unzip restores the entry's time: the page file's own, to the two seconds a ZIP time holds.
    const auto written = fs::last_write_time(folder / "page_1.bmp"),
               restored = fs::last_write_time(folder / "x" / "page_1.bmp");
    EXPECT_LE(std::chrono::abs(written - restored), std::chrono::seconds(2));
}

TEST_F(ZipArchive, streamingRefusesMissingFilesAndLinks) {
    writeFile(folder / "target.bmp", somePage(10, 1));
    fs::create_symlink(folder / "target.bmp", folder / "link.bmp");
    const int fd = open((folder / "out.zip").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    archive::StreamingZip archive(fd, 6);
    EXPECT_THROW(archive.addFile(folder / "missing.bmp"), archive::ZipError);
    // A symbolic link must be refused even when its target exists and is a regular file.
    EXPECT_THROW(archive.addFile(folder / "link.bmp"), archive::ZipError);
    close(fd);
}

TEST_F(ZipArchive, aFailedWriteIsAnError) {
    writeFile(folder / "page_1.bmp", somePage(1000, 1));
    const int fd = open((folder / "page_1.bmp").c_str(), O_RDONLY);  // not open for writing
    ASSERT_GE(fd, 0);
    archive::StreamingZip archive(fd, 6);
    // addFile must return normally here and finish must throw, so a failed write on this read-only
    // descriptor is reported by finish at the latest.
    archive.addFile(folder / "page_1.bmp");
    EXPECT_THROW(archive.finish(), archive::ZipError);
    close(fd);
}

}  // namespace
