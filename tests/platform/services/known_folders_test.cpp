// The known folders against an XDG environment of the test's own: its own HOME, config folder and
// temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/known_folders.h"
#include "test_files.h"
#include "workers/pool.h"

using services::KnownFolder;
using services::KnownFolders;

namespace {

// SetUp saves and clears HOME, XDG_CONFIG_HOME, XDG_DOWNLOAD_DIR, XDG_DOCUMENTS_DIR and TMPDIR,
// then points HOME at a fresh folder under root with an empty .config. TearDown restores each
// variable to its saved value, or unsets it if it was unset.
class KnownFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "TMPDIR"}) {
            // wasSet is kept apart from the value because a variable set to empty and an unset one
            // both give an empty qgetenv.
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        // home lies inside root, so the QTemporaryDir removes it with everything else when the
        // fixture ends.
        home = root.path() + "/home";
        QDir().mkpath(home + "/.config");
        qputenv("HOME", QFile::encodeName(home));
    }
    void TearDown() override {
        // Each name was saved once, so each is restored once.
        for (const Saved& s : saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // The system's temporary folder of the test, and the program's folders in it.
    QString useSystemTemporary() {
        // TMPDIR points at a folder under root, so the lookups make their temporary folders in a
        // place the test can list.
        const QString folder = root.path() + "/tmp";
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
        return folder;
    }
    static QStringList ownFolders(const QString& systemTemporary) {
        // Only directories matching the pattern, sorted by name, so lists compare in a fixed
        // order.
        return QDir(systemTemporary)
            .entryList({"morphello-*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A folder as a run that was killed leaves it: page files, a sub-folder, a link to a file outside.
    static void makeAbandoned(const QString& folder, const QString& outsideFile) {
        // The link points outside the folder, so a test can check that removal deletes the link
        // and leaves its target.
        QDir().mkpath(folder + "/sub");
        // Opening for writing creates an empty file; the temporary QFile closes it at the end of
        // the statement.
        QFile(folder + "/page_1.bmp").open(QIODevice::WriteOnly);
        QFile(folder + "/sub/pdf_preview_1.png").open(QIODevice::WriteOnly);
        ::symlink(QFile::encodeName(outsideFile).constData(),
                  QFile::encodeName(folder + "/link").constData());
    }
    // ASSERT_TRUE in this void member returns from the member alone.
    void writeUserDirs(const QString& configFolder, const QByteArray& contents) {
        QDir().mkpath(configFolder);
        QFile file(configFolder + "/user-dirs.dirs");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved;
    QTemporaryDir root;
    QString home;
};

}  // namespace

TEST_F(KnownFoldersTest, downloadsAndDocumentsFollowTheUserDirsFile) {
    struct Case {
        const char* label;
        QByteArray userDirs;    // written into ~/.config/user-dirs.dirs; empty: no file
        const char* downloads;  // relative to HOME
        const char* documents;
    };
    // Case two names no documents folder, so documents falls back to ~/Documents while downloads
    // comes from the file. Case three has no file, so both fall back.
    const Case cases[] = {
        {"file with $HOME",
         "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n",
         "/Telechargements", "/Papiers"},
        {"comments and other folders",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n",
         "/dl", "/Documents"},
        {"no file", "", "/Downloads", "/Documents"},
    };
    // The file is removed first, so a case without a file does not see the previous case's file.
    for (const Case& c : cases) {
        QFile::remove(home + "/.config/user-dirs.dirs");
        if (!c.userDirs.isEmpty()) writeUserDirs(home + "/.config", c.userDirs);
        // A fresh lookup is made per case, after its file is written.
        const KnownFolders folders;
        EXPECT_EQ(folders.path(KnownFolder::Downloads), home + c.downloads) << c.label;
        EXPECT_EQ(folders.path(KnownFolder::Documents), home + c.documents) << c.label;
    }
}

TEST_F(KnownFoldersTest, theConfigFolderOfXdgConfigHomeIsRead) {
    const QString config = root.path() + "/config";
    // The folder is written as an absolute path, so the answer must come from the file under
    // XDG_CONFIG_HOME.
    writeUserDirs(config, "XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(root.path()) + "/elsewhere\"\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    EXPECT_EQ(KnownFolders().path(KnownFolder::Downloads), root.path() + "/elsewhere");
}

TEST_F(KnownFoldersTest, anAbsoluteFolderInTheEnvironmentWinsARelativeOneDoesNot) {
    writeUserDirs(home + "/.config", "XDG_DOWNLOAD_DIR=\"$HOME/fromfile\"\n");
    const KnownFolders folders;
    // Set after the lookup exists, so the environment is read when path() is asked. The trailing
    // slash is dropped from the answer.
    qputenv("XDG_DOWNLOAD_DIR", QFile::encodeName(root.path() + "/fromenv/"));
    EXPECT_EQ(folders.path(KnownFolder::Downloads), root.path() + "/fromenv");
    // A relative value is ignored, and the answer falls back to $HOME/fromfile from the user-dirs
    // file.
    qputenv("XDG_DOWNLOAD_DIR", "relative/folder");
    EXPECT_EQ(folders.path(KnownFolder::Downloads), home + "/fromfile");
}

TEST_F(KnownFoldersTest, theTemporaryFolderIsTheProgramsOwnAndGoesWithTheLookup) {
    const QString systemTemporary = root.path() + "/tmp";
    QDir().mkpath(systemTemporary);
    qputenv("TMPDIR", QFile::encodeName(systemTemporary));
    // A folder outside the system temporary one, holding a file that the removal must leave alone.
    QTemporaryDir outside(root.path() + "/outside-XXXXXX");
    const QString outsideFile = outside.path() + "/keep";
    QFile(outsideFile).open(QIODevice::WriteOnly);
    QString temporary;
    {
        const KnownFolders folders;
        // value_or turns a missing answer into an empty string, which the ASSERT_FALSE catches.
        temporary = folders.path(KnownFolder::Temporary).value_or(QString());
        ASSERT_FALSE(temporary.isEmpty());
        // The program's folder is made directly inside TMPDIR.
        EXPECT_EQ(QFileInfo(temporary).path(), systemTemporary);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Only the owner may read, write or enter it.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A second lookup makes a folder of its own.
        EXPECT_NE(KnownFolders().path(KnownFolder::Temporary), temporary);
        // Files and links in it go with it; what a link points to stays.
        QDir().mkpath(temporary + "/sub");
        QFile(temporary + "/sub/page_1.png").open(QIODevice::WriteOnly);
        // The link points at the outside folder, whose file must survive the removal.
        ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                            QFile::encodeName(temporary + "/link").constData()),
                  0);
    }
    // The lookup's destruction at the end of the scope removed its folder. The linked folder
    // outside and its file stay.
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QFileInfo::exists(outsideFile));
    // The second lookup was a temporary destroyed at the end of its statement, so its folder is
    // gone too and the system folder is empty.
    EXPECT_EQ(QDir(systemTemporary).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(KnownFoldersTest, anInstalledLookupAnswersInstead) {
    // Fixed passes NoTemporaryFolder to the base class, so it makes no temporary folder, and it
    // answers std::nullopt for every folder.
    struct Fixed : KnownFolders {
        Fixed() : KnownFolders(NoTemporaryFolder{}) {}
        std::optional<QString> path(KnownFolder) const override { return std::nullopt; }
    };
    KnownFolders::setInstance(std::make_unique<Fixed>());
    // The installed lookup answers. After setInstance(nullptr) the environment answers again, here
    // ~/Downloads, since no user-dirs file exists.
    EXPECT_EQ(services::knownFolderPath(KnownFolder::Downloads), std::nullopt);
    KnownFolders::setInstance(nullptr);
    EXPECT_EQ(services::knownFolderPath(KnownFolder::Downloads), home + "/Downloads");
}

TEST_F(KnownFoldersTest, theInstalledLookupIsTheOnlyOneAndMakesOneTemporaryFolder) {
    const QString systemTemporary = useSystemTemporary();
    KnownFolders::setInstance(std::make_unique<KnownFolders>());
    const std::optional<QString> temporary = services::knownFolderPath(KnownFolder::Temporary);
    ASSERT_TRUE(temporary);
    // A second ask gives the same folder and only one own folder exists, so the installed lookup
    // made exactly one.
    EXPECT_EQ(services::knownFolderPath(KnownFolder::Temporary), temporary);
    EXPECT_EQ(ownFolders(systemTemporary), QStringList{QFileInfo(*temporary).fileName()});
    KnownFolders::setInstance(nullptr);
    // Removing the installed lookup destroys it, and its folder goes with it.
    EXPECT_EQ(ownFolders(systemTemporary), QStringList());
}

TEST_F(KnownFoldersTest, aStartRemovesTheFoldersOfEndedRunsAndNoOtherOnes) {
    const QString systemTemporary = useSystemTemporary();
    const QString outsideFile = root.path() + "/keep";
    QFile(outsideFile).open(QIODevice::WriteOnly);
    // Two folders shaped like a killed run's leftovers. Only the one no process holds may be
    // removed when a lookup starts.
    makeAbandoned(systemTemporary + "/morphello-Ab12Cd", outsideFile);
    makeAbandoned(systemTemporary + "/morphello-killed", outsideFile);
    // Held by another process until it is killed, as a running program holds its own. The child
    // makes only async-signal-safe calls.
    const QByteArray killed = QFile::encodeName(systemTemporary + "/morphello-killed");
    // The pipe lets the parent wait until the child holds the lock, so no lookup starts before the
    // folder is held.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child takes an exclusive flock on the folder's descriptor, as a running program
        // holds its own folder.
        const int fd = ::open(killed.constData(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        ::write(ready[1], "x", 1);
        // The child only waits until SIGKILL and never returns into the test.
        for (;;) ::pause();
    }
    ASSERT_GT(holder, 0);
    char mark = 0;
    // Blocks until the child's byte arrives, which comes after its flock call.
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    // Not the program's: other names, a plain file, another name pattern.
    QDir().mkpath(systemTemporary + "/morphello-notes");
    QDir().mkpath(systemTemporary + "/other-Ab12Cd");
    QFile(systemTemporary + "/morphello-FILE01").open(QIODevice::WriteOnly);

    // A lookup kept alive through the start, standing for a running program. Its folder must
    // survive the cleanup that the next lookup makes.
    const auto running = std::make_unique<KnownFolders>();
    const QString runningFolder = QFileInfo(*running->path(KnownFolder::Temporary)).fileName();
    {
        const KnownFolders starting;
        // The listing waits for workers::finishPosted(), so the cleanup started by the new lookup
        // has ended first.
        workers::finishPosted();
        const QString startingFolder = QFileInfo(*starting.path(KnownFolder::Temporary)).fileName();
        // After the start, the held folder and the non-matching notes folder remain beside the two
        // live folders. The unheld Ab12Cd folder is gone.
        QStringList expected{"morphello-killed", "morphello-notes", runningFolder, startingFolder};
        expected.sort();
        EXPECT_EQ(ownFolders(systemTemporary), expected);
        // The held folder's contents are untouched.
        EXPECT_TRUE(QFileInfo::exists(systemTemporary + "/morphello-killed/page_1.bmp"));
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // With the holder killed, its lock is gone, so this direct call also removes the killed
    // folder. startingFolder went when its lookup ended with the scope.
    services::removeAbandonedTemporaryFolders(systemTemporary);
    QStringList expected{"morphello-notes", runningFolder};
    expected.sort();
    // Only the notes folder and the running lookup's folder are left.
    EXPECT_EQ(ownFolders(systemTemporary), expected);
    // The links in the removed folders pointed at outsideFile, which stays.
    EXPECT_TRUE(QFileInfo::exists(outsideFile));
    EXPECT_TRUE(QFileInfo::exists(systemTemporary + "/morphello-notes"));
    // A folder of another name pattern and a plain file whose name fits the pattern are both left
    // untouched.
    EXPECT_TRUE(QFileInfo::exists(systemTemporary + "/other-Ab12Cd"));
    EXPECT_TRUE(QFileInfo::exists(systemTemporary + "/morphello-FILE01"));
}
