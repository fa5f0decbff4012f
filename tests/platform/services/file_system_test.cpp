// The real file system's reads, own-file writes and removals, on files of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/file_system.h"
#include "test_files.h"
#include "workers/pool.h"

using services::Bytes;
using services::FileError;

namespace {

using namespace std::chrono_literals;

// QFile::encodeName gives the path in the local 8-bit encoding that the POSIX calls take.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Each test gets a fresh QTemporaryDir. path, put and entries all work inside it, so the test
// touches nothing else.
class FileSystemTest : public testing::Test {
protected:
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    void put(const QString& name, const QByteArray& contents) const { putFile(path(name), contents); }
    QStringList entries() const { return folderEntries(folder.path()); }
    QTemporaryDir folder;
};

}  // namespace

TEST_F(FileSystemTest, onlyARegularFileIsReadAndNothingElseHoldsTheReader) {
    // A FIFO with no writer: a plain open for reading would block, so the case checks that the
    // reader refuses it without waiting.
    ASSERT_EQ(::mkfifo(encoded(path("stuck.png")).constData(), 0600), 0);
    ASSERT_EQ(::symlink(encoded(path("stuck.png")).constData(), encoded(path("to-fifo.png")).constData()), 0);
    QDir().mkpath(path("folder.png"));
    struct Case {
        QString path;
        int code;
    };
    const Case cases[] = {
        {path("stuck.png"), EINVAL},
        {path("to-fifo.png"), EINVAL},  // a link is followed to what it names
        {path("folder.png"), EISDIR},
        {QStringLiteral("/dev/zero"), EINVAL},  // it would never end
    };
    for (const Case& c : cases) {
        // The read runs on its own thread, so a reader that blocks is caught by the 10 s wait
        // instead of hanging the test.
        auto read = std::async(std::launch::async, [&] { return services::readFileBytes(c.path); });
        // The future's destructor waits for its thread, so a stuck reader must be released before
        // the loop moves on.
        if (read.wait_for(10s) != std::future_status::ready) {
            // Releases a reader that waits for a writer, so that the test can end.
            ::close(::open(encoded(path("stuck.png")).constData(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << c.path.toStdString() << ": the read waited";
            continue;
        }
        try {
            read.get();
            ADD_FAILURE() << c.path.toStdString() << ": read as a file";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), c.code) << c.path.toStdString();
            // Every not-regular case gives the same message, whatever its code. The message shows
            // the kind of refusal and the code shows the reason.
            EXPECT_EQ(error.message(), "Cannot open " + c.path + ": not a regular file");
        }
        // requireRegularFile refuses the same cases without reading them.
        EXPECT_THROW(services::requireRegularFile(c.path), FileError) << c.path.toStdString();
    }
}

TEST_F(FileSystemTest, aRegularFileIsReadWholeDirectlyOrThroughALink) {
    // 3 MiB plus 17 bytes, each byte set to i*7 cut to a char. The contents vary, so a short,
    // doubled or misplaced chunk would not compare equal.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    put("photo.png", big);
    ASSERT_EQ(::symlink(encoded(path("photo.png")).constData(), encoded(path("link.png")).constData()), 0);
    for (const QString& name : {QStringLiteral("photo.png"), QStringLiteral("link.png")}) {
        const Bytes bytes = services::readFileBytes(path(name));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), big)
            << name.toStdString();
        EXPECT_NO_THROW(services::requireRegularFile(path(name)));
    }
    // Files of the program's own folder are read without following a link.
    EXPECT_THROW(services::readFileBytes(path("link.png"), false), FileError);
    try {
        services::requireRegularFile(path("missing.pdf"));
        ADD_FAILURE() << "a missing file passed";
    } catch (const FileError& error) {
        // A missing file gives ENOENT, not the not-regular refusal.
        EXPECT_EQ(error.code(), ENOENT);
    }
}

TEST_F(FileSystemTest, anOwnFileWhoseWriteFailsIsRemoved) {
    struct Case {
        const char* label;
        bool existed;
    };
    // The loop covers a path that did not exist and one already holding 100 bytes.
    for (const Case c : {Case{"new file", false}, Case{"overwritten file", true}}) {
        if (c.existed) put("page_1.bmp", QByteArray(100, 'x'));
        {
            // A 4096-byte cap against a 64 KiB write makes the write fill up to the cap and then
            // fail with EFBIG. The limit's scope ends before the folder is listed.
            const FileSizeLimit limit(4096);
            try {
                services::writeOwnFileBytes(path("page_1.bmp"), Bytes(64 * 1024, 7));
                ADD_FAILURE() << c.label << ": the write was reported as done";
            } catch (const FileError& error) {
                EXPECT_EQ(error.code(), EFBIG) << c.label;
                EXPECT_TRUE(error.message().startsWith("Cannot write " + path("page_1.bmp") + ": "))
                    << c.label;
            }
        }
        // The folder is empty in both cases: the partial file is gone, and in the second case the
        // earlier 100-byte file is gone as well.
        EXPECT_EQ(entries(), QStringList()) << c.label;
    }
    // A write that fits is whole.
    services::writeOwnFileBytes(path("page_1.bmp"), Bytes(5000, 9));
    // 5000 bytes is more than the earlier 4096-byte cap, so a whole file here shows that the limit
    // ended with its scope.
    EXPECT_EQ(contentsOf(path("page_1.bmp")), QByteArray(5000, 9));
}

TEST_F(FileSystemTest, removedOwnFilesFreeTheirNamesAtOnceAndLeaveNothingBehind) {
    for (int n = 1; n <= 3; ++n) put(QString("page_%1.tiff").arg(n), QByteArray(1000, char(n)));
    put("page_4.tiff", "kept");
    // gone-already.tiff never existed. Its absence does not stop the other three from being
    // removed.
    services::FileSystem::instance().removeOwnFiles(
        {path("page_1.tiff"), path("page_2.tiff"), path("page_3.tiff"), path("gone-already.tiff")});
    // The check runs right after the call returns, before any posted work has finished, so the
    // names are already free.
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(QFile::exists(path(QString("page_%1.tiff").arg(n))));
    // A file written under a freed name before the removal has ended is the new one, and stays.
    services::writeOwnFileBytes(path("page_1.tiff"), Bytes{'n', 'e', 'w'});
    // The listing comes after workers::finishPosted(), so any part of the removal still pending
    // has run and did not take the new page_1.tiff with it.
    workers::finishPosted();
    EXPECT_EQ(entries(), QStringList({"page_1.tiff", "page_4.tiff"}));
    EXPECT_EQ(contentsOf(path("page_1.tiff")), "new");
    EXPECT_EQ(contentsOf(path("page_4.tiff")), "kept");
}
