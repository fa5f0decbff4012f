/*
 * Tests that uniquePath joins a folder and a name with a slash and, while that path exists on the
 * fake file system, puts " (n)" before the name's last extension, using the lowest free n. Each
 * case installs its own FakeFileSystem before adding the names it treats as taken, and the fixture
 * uninstalls the fake after each test. A failing existence check must reach the caller as a
 * FileError, which the helper turns into a bool so that waitFor can return.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <QCoro/QCoroTask>

#include "fake_file_system.h"
#include "frame/unique_path.h"
#include "test_application.h"

using morphello::uniquePath;

namespace {

// Whether the search ended with a FileError (QCoro::waitFor would wait for ever on a throwing task).
QCoro::Task<bool> failsWithFileError(QString folder, QString name) {
    // Only a FileError is caught, and a search that returns a path yields false, so the test fails
    // when the error is swallowed.
    try {
        co_await uniquePath(folder, name);
    } catch (const services::FileError&) {
        co_return true;
    }
    co_return false;
}

class UniquePath : public testing::Test {
protected:
    void SetUp() override { testApplication(); }
    void TearDown() override { FakeFileSystem::uninstall(); }
    // Bound when the fixture is constructed, before SetUp creates the shared application.
    FakeFileSystem& files = FakeFileSystem::install();
};

}  // namespace

TEST_F(UniquePath, numbersTheNameWhileItIsTaken) {
    struct Case {
        std::vector<const char*> taken;
        const char* name;
        const char* expected;
    };
    // The taken names are relative to "/dl". With "photo.png" and "photo (1).png" taken, 1 is busy
    // and 2 is chosen. For "archive.tar.gz" the number goes before the last dot only. Names
    // without a dot, or whose only dot comes first, get the number at the end.
    const Case cases[] = {
        {{}, "photo.png", "/dl/photo.png"},
        {{"photo.png", "photo (1).png"}, "photo.png", "/dl/photo (2).png"},
        {{"archive.tar.gz"}, "archive.tar.gz", "/dl/archive.tar (1).gz"},
        {{"README"}, "README", "/dl/README (1)"},
        {{".hidden"}, ".hidden", "/dl/.hidden (1)"},
        // A gap is filled: the first free number wins.
        {{"a.jpg", "a (2).jpg"}, "a.jpg", "/dl/a (1).jpg"},
    };
    for (const Case& c : cases) {
        // Each case installs a fake of its own before adding its taken names.
        FakeFileSystem& each = FakeFileSystem::install();
        for (const char* name : c.taken) each.addFile(QString("/dl/") + name);
        // The streamed name labels a failing case.
        EXPECT_EQ(QCoro::waitFor(uniquePath("/dl", c.name)), QString(c.expected)) << c.name;
    }
}

TEST_F(UniquePath, theSeparatorIsAlwaysASlashAndTheFolderIsTakenAsGiven) {
    // The backslashes are kept as given, and a single "/" is added before the name.
    EXPECT_EQ(QCoro::waitFor(uniquePath("C:\\Users\\a\\Downloads", "x.png")),
              QString("C:\\Users\\a\\Downloads/x.png"));
}

TEST_F(UniquePath, anErrorOfTheExistenceCheckReachesTheCaller) {
    // From here on, every existence check throws this EACCES error.
    files.failExistenceChecks(services::FileError(EACCES, "Cannot look into /dl: Permission denied"));
    EXPECT_TRUE(QCoro::waitFor(failsWithFileError("/dl", "x.png")));
}
