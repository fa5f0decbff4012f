// Saving files for the user: never replacing, never leaving a part behind, numbering when taken.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/new_file.h"

using services::FileError;
using services::NewFile;
using services::writeNewFile;

namespace {

std::vector<uint8_t> bytesOf(const QByteArray& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

// Every entry of the folder, hidden ones included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class NewFileTest : public testing::Test {
protected:
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    void put(const QString& name, const QByteArray& contents) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QTemporaryDir folder;
};

}  // namespace

TEST_F(NewFileTest, aFreeNameIsWrittenWholeWithTheUsualMode) {
    const mode_t oldMask = ::umask(022);
    const QString written = writeNewFile(path("photo.png"), bytesOf("picture"));
    ::umask(oldMask);
    EXPECT_EQ(written, path("photo.png"));
    EXPECT_EQ(contentsOf(written), "picture");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(entries(folder.path()), QStringList{"photo.png"});
}

TEST_F(NewFileTest, aTakenNameGoesOnWithTheNextNumberAndNothingIsReplaced) {
    struct Case {
        QStringList taken;
        QString target;
        QString expected;
    };
    const Case cases[] = {
        {{"IMG.jpg"}, "IMG.jpg", "IMG (1).jpg"},
        {{"IMG.jpg", "IMG (1).jpg"}, "IMG.jpg", "IMG (2).jpg"},
        // The target already numbered (as a free-name test found it), then taken meanwhile.
        {{"IMG (2).jpg"}, "IMG (2).jpg", "IMG (3).jpg"},
        {{"archive.tar.gz"}, "archive.tar.gz", "archive.tar (1).gz"},
        {{"README"}, "README", "README (1)"},
        {{".hidden"}, ".hidden", ".hidden (1)"},
    };
    for (const Case& c : cases) {
        QTemporaryDir each;
        folder.swap(each);
        for (const QString& name : c.taken) put(name, "old " + name.toUtf8());
        EXPECT_EQ(writeNewFile(path(c.target), bytesOf("new")), path(c.expected)) << c.target.toStdString();
        for (const QString& name : c.taken) EXPECT_EQ(contentsOf(path(name)), "old " + name.toUtf8());
        EXPECT_EQ(contentsOf(path(c.expected)), "new");
        EXPECT_EQ(entries(folder.path()).size(), c.taken.size() + 1)
            << entries(folder.path()).join(", ").toStdString();
    }
}

TEST_F(NewFileTest, aLinkAtTheNameIsTakenNotWrittenThrough) {
    QTemporaryDir elsewhere;
    const QString pointedAt = elsewhere.path() + "/planted";
    ASSERT_EQ(
        ::symlink(QFile::encodeName(pointedAt).constData(), QFile::encodeName(path("photo.png")).constData()),
        0);
    EXPECT_EQ(writeNewFile(path("photo.png"), bytesOf("new")), path("photo (1).png"));
    EXPECT_FALSE(QFile::exists(pointedAt));
}

TEST_F(NewFileTest, savesRacingForOneNameAllLandUnderDistinctNames) {
    constexpr int savers = 16;
    std::vector<QString> written(savers);
    std::vector<std::thread> threads;
    for (int i = 0; i < savers; ++i) {
        threads.emplace_back([&, i] {
            written[i] = writeNewFile(path("IMG_20261216_QZ.jpg"), bytesOf(QByteArray::number(i)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    QStringList distinct;
    for (int i = 0; i < savers; ++i) {
        EXPECT_EQ(contentsOf(written[i]), QByteArray::number(i)) << written[i].toStdString();
        distinct << written[i];
    }
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), savers);
    EXPECT_EQ(entries(folder.path()).size(), savers);
    EXPECT_TRUE(QFile::exists(path("IMG_20261216_QZ.jpg")));
    EXPECT_TRUE(QFile::exists(path(QString("IMG_20261216_QZ (%1).jpg").arg(savers - 1))));
}

TEST_F(NewFileTest, aWriteThatFailsHalfWayLeavesNothingBehind) {
    // A file-size limit makes the write fail part way, as a full disk does.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit limit = oldLimit;
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    try {
        writeNewFile(path("big.png"), std::vector<uint8_t>(64 * 1024, 7));
        ADD_FAILURE() << "the write was reported as done";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), EFBIG);
        EXPECT_TRUE(error.message().startsWith("Cannot write " + path("big.png") + ": ")) << error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(entries(folder.path()), QStringList());
}

TEST_F(NewFileTest, aFolderThatIsNotThereIsAnErrorNamingIt) {
    try {
        writeNewFile(path("missing/photo.png"), bytesOf("x"));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_TRUE(error.message().contains(path("missing"))) << error.what();
    }
}

TEST_F(NewFileTest, theStreamingFormIsNamedOnlyWhenCommitted) {
    {
        NewFile archive(path("PNG_1.zip"));
        ASSERT_GE(archive.fd(), 0);
        ASSERT_EQ(::write(archive.fd(), "PK", 2), 2);
        archive.write(bytesOf("rest"));
        // Under way: only the hidden temporary file, never the name.
        EXPECT_EQ(entries(folder.path()).size(), 1);
        EXPECT_FALSE(QFile::exists(path("PNG_1.zip")));
        EXPECT_EQ(archive.commit(), path("PNG_1.zip"));
        EXPECT_EQ(archive.fd(), -1);
    }
    EXPECT_EQ(contentsOf(path("PNG_1.zip")), "PKrest");
    {
        NewFile abandoned(path("PNG_2.zip"));
        abandoned.write(bytesOf("half"));
    }
    EXPECT_EQ(entries(folder.path()), QStringList{"PNG_1.zip"});
}
