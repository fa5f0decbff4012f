// Saving files for the user: never replacing, never leaving a part behind, numbering when taken.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "services/new_file.h"
#include "test_files.h"

using services::FileError;
using services::NewFile;
using services::writeNewFile;

namespace {

// Copies the bytes of a Qt byte array into the vector the save calls take, so text like "picture"
// can be written and compared as it is.
std::vector<uint8_t> bytesOf(const QByteArray& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Every case runs on both roads: the unnamed file, and the hidden one of file systems without it.
class NewFileTest : public testing::TestWithParam<NewFile::Temporary> {
protected:
    // Joins the per-test folder with a bare name; every target and expected name in these cases
    // goes through this, so results compare as whole paths.
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    // The Unnamed parameter goes through the one-call writeNewFile, and the Hidden one through a
    // NewFile that is written and then committed, so both the function and the streaming object
    // are run. The returned string is the name actually used, which may differ from the target.
    QString save(const QString& target, std::span<const uint8_t> bytes) const {
        if (GetParam() == NewFile::Temporary::Unnamed) return writeNewFile(target, bytes);
        NewFile file(target, GetParam());
        file.write(bytes);
        return file.commit();
    }
    // Lays down a file that is already there before the save under test.
    void put(const QString& name, const QByteArray& contents) const { putFile(path(name), contents); }
    // Lists the folder after a save so a leftover temporary or a replaced file shows up as a wrong
    // entry count; the Hidden streaming case expects its dot-named temporary to appear here.
    QStringList entries() const { return folderEntries(folder.path()); }
    // A fresh directory for each test instance, removed with it; the table test swaps in a new one
    // per row.
    QTemporaryDir folder;
};

}  // namespace

// Runs every TEST_P once per temporary kind; the lambda gives the instances the readable suffixes
// "Unnamed" and "Hidden" in test names.
INSTANTIATE_TEST_SUITE_P(Roads, NewFileTest,
                         testing::Values(NewFile::Temporary::Unnamed, NewFile::Temporary::Hidden),
                         [](const auto& info) {
                             return info.param == NewFile::Temporary::Unnamed ? "Unnamed" : "Hidden";
                         });

TEST_P(NewFileTest, aFreeNameIsWrittenWholeWithTheUsualMode) {
    // The mask is fixed so the expected mode is known: 0666 with the 022 group and other write
    // bits cleared is 0644. The old mask is put back right after the save so other cases are not
    // affected.
    const mode_t oldMask = ::umask(022);
    const QString written = save(path("photo.png"), bytesOf("picture"));
    ::umask(oldMask);
    EXPECT_EQ(written, path("photo.png"));
    EXPECT_EQ(contentsOf(written), "picture");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &info), 0);
    // Only the permission bits are compared; the file-type bits are masked off.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // A single entry shows that no temporary stayed beside the saved file.
    EXPECT_EQ(entries(), QStringList{"photo.png"});
}

TEST_P(NewFileTest, aTakenNameGoesOnWithTheNextNumberAndNothingIsReplaced) {
    struct Case {
        QStringList taken;
        QString target;
        QString expected;
    };
    // Each row gives the names taken beforehand, the target and the name expected. The number goes
    // before the last dot ("archive.tar.gz" gives "archive.tar (1).gz"), is appended when there is
    // no dot, and a name that only starts with a dot counts as having none. An already numbered
    // target goes on from its number: "IMG (2).jpg" gives "IMG (3).jpg", not "IMG (2) (1).jpg".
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
        // The fresh directory goes into folder and the previous one, now held by each, is removed
        // when each ends with this iteration, so rows never see each other's files.
        folder.swap(each);
        // Each old file holds contents of its own, so a save that replaced any of them would be
        // caught by the check below.
        for (const QString& name : c.taken) put(name, "old " + name.toUtf8());
        EXPECT_EQ(save(path(c.target), bytesOf("new")), path(c.expected)) << c.target.toStdString();
        for (const QString& name : c.taken) EXPECT_EQ(contentsOf(path(name)), "old " + name.toUtf8());
        EXPECT_EQ(contentsOf(path(c.expected)), "new");
        // Exactly one entry more than the taken names: nothing was replaced and no temporary
        // stayed.
        EXPECT_EQ(entries().size(), c.taken.size() + 1) << entries().join(", ").toStdString();
    }
}

TEST_P(NewFileTest, aLinkAtTheNameIsTakenNotWrittenThrough) {
    QTemporaryDir elsewhere;
    const QString pointedAt = elsewhere.path() + "/planted";
    // The link points at a file that does not exist in another folder; the name must still count
    // as taken.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(pointedAt).constData(), QFile::encodeName(path("photo.png")).constData()),
        0);
    EXPECT_EQ(save(path("photo.png"), bytesOf("new")), path("photo (1).png"));
    // Nothing was created through the link.
    EXPECT_FALSE(QFile::exists(pointedAt));
}

TEST_P(NewFileTest, savesRacingForOneNameAllLandUnderDistinctNames) {
    constexpr int savers = 16;
    // Sized before the threads start, so each thread writes its own element and the vector is
    // never resized under them.
    std::vector<QString> written(savers);
    std::vector<std::thread> threads;
    for (int i = 0; i < savers; ++i) {
        threads.emplace_back(
            [&, i] { written[i] = save(path("IMG_20261216_QZ.jpg"), bytesOf(QByteArray::number(i))); });
    }
    for (std::thread& thread : threads) thread.join();
    QStringList distinct;
    for (int i = 0; i < savers; ++i) {
        EXPECT_EQ(contentsOf(written[i]), QByteArray::number(i)) << written[i].toStdString();
        distinct << written[i];
    }
    // After duplicates are dropped, a count of 16 means no two saves were told the same name.
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), savers);
    EXPECT_EQ(entries().size(), savers);
    EXPECT_TRUE(QFile::exists(path("IMG_20261216_QZ.jpg")));
    // Sixteen savers on one name take the plain name and "(1)" through "(15)", so the highest
    // number is savers - 1.
    EXPECT_TRUE(QFile::exists(path(QString("IMG_20261216_QZ (%1).jpg").arg(savers - 1))));
}

TEST_P(NewFileTest, aWriteThatFailsHalfWayLeavesNothingBehind) {
    {
        // The limit is scoped to this block, so it is gone before the folder is listed at the end.
        const FileSizeLimit limit(4096);
        try {
            // 64 * 1024 = 65536 bytes, far past the 4096-byte limit, so the write has to fail part
            // of the way.
            save(path("big.png"), std::vector<uint8_t>(64 * 1024, 7));
            ADD_FAILURE() << "the write was reported as done";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), EFBIG);
            // The message names the requested target, not any temporary, and is followed by the
            // reason.
            EXPECT_TRUE(error.message().startsWith("Cannot write " + path("big.png") + ": ")) << error.what();
        }
    }
    // An empty folder: no partial file under the target name and no temporary.
    EXPECT_EQ(entries(), QStringList());
}

TEST_P(NewFileTest, aFolderThatIsNotThereIsAnErrorNamingIt) {
    try {
        // The "missing" folder is never created, so the save has no place to put even a temporary.
        save(path("missing/photo.png"), bytesOf("x"));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        // The message must name the absent folder, so the user can see which part of the path is
        // missing.
        EXPECT_TRUE(error.message().contains(path("missing"))) << error.what();
    }
}

TEST_P(NewFileTest, theStreamingFormIsNamedOnlyWhenCommitted) {
    {
        NewFile archive(path("PNG_1.zip"), GetParam());
        ASSERT_GE(archive.fd(), 0);
        // Bytes written straight to the descriptor and those passed to write() end up in the same
        // file in order, giving "PKrest".
        ASSERT_EQ(::write(archive.fd(), "PK", 2), 2);
        archive.write(bytesOf("rest"));
        // Under way the name is never there. The unnamed file is in no folder at all, so a process
        // killed now leaves nothing behind; the hidden one is all there is of it.
        EXPECT_FALSE(QFile::exists(path("PNG_1.zip")));
        if (GetParam() == NewFile::Temporary::Unnamed) {
            EXPECT_EQ(entries(), QStringList());
        } else {
            ASSERT_EQ(entries().size(), 1);
            // The hidden temporary starts with a dot, then the target name, then a further dot
            // before whatever follows.
            EXPECT_TRUE(entries().first().startsWith(".PNG_1.zip."));
        }
        EXPECT_EQ(archive.commit(), path("PNG_1.zip"));
        // After commit the descriptor is given up and fd() reports -1.
        EXPECT_EQ(archive.fd(), -1);
    }
    EXPECT_EQ(contentsOf(path("PNG_1.zip")), "PKrest");
    {
        // Destroyed without commit: the file is dropped, so the folder still holds only the
        // committed one.
        NewFile abandoned(path("PNG_2.zip"), GetParam());
        abandoned.write(bytesOf("half"));
    }
    EXPECT_EQ(entries(), QStringList{"PNG_1.zip"});
}
