// The known folders against an XDG environment of the test's own: its own HOME, config folder and
// temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/known_folders.h"

using services::KnownFolder;
using services::KnownFolders;

namespace {

class KnownFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "TMPDIR"}) {
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        home = root.path() + "/home";
        QDir().mkpath(home + "/.config");
        qputenv("HOME", QFile::encodeName(home));
    }
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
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
    for (const Case& c : cases) {
        QFile::remove(home + "/.config/user-dirs.dirs");
        if (!c.userDirs.isEmpty()) writeUserDirs(home + "/.config", c.userDirs);
        const KnownFolders folders;
        EXPECT_EQ(folders.path(KnownFolder::Downloads), home + c.downloads) << c.label;
        EXPECT_EQ(folders.path(KnownFolder::Documents), home + c.documents) << c.label;
    }
}

TEST_F(KnownFoldersTest, theConfigFolderOfXdgConfigHomeIsRead) {
    const QString config = root.path() + "/config";
    writeUserDirs(config, "XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(root.path()) + "/elsewhere\"\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    EXPECT_EQ(KnownFolders().path(KnownFolder::Downloads), root.path() + "/elsewhere");
}

TEST_F(KnownFoldersTest, anAbsoluteFolderInTheEnvironmentWinsARelativeOneDoesNot) {
    writeUserDirs(home + "/.config", "XDG_DOWNLOAD_DIR=\"$HOME/fromfile\"\n");
    const KnownFolders folders;
    qputenv("XDG_DOWNLOAD_DIR", QFile::encodeName(root.path() + "/fromenv/"));
    EXPECT_EQ(folders.path(KnownFolder::Downloads), root.path() + "/fromenv");
    qputenv("XDG_DOWNLOAD_DIR", "relative/folder");
    EXPECT_EQ(folders.path(KnownFolder::Downloads), home + "/fromfile");
}

TEST_F(KnownFoldersTest, theTemporaryFolderIsTheProgramsOwnAndGoesWithTheLookup) {
    const QString systemTemporary = root.path() + "/tmp";
    QDir().mkpath(systemTemporary);
    qputenv("TMPDIR", QFile::encodeName(systemTemporary));
    QTemporaryDir outside(root.path() + "/outside-XXXXXX");
    const QString outsideFile = outside.path() + "/keep";
    QFile(outsideFile).open(QIODevice::WriteOnly);
    QString temporary;
    {
        const KnownFolders folders;
        temporary = folders.path(KnownFolder::Temporary).value_or(QString());
        ASSERT_FALSE(temporary.isEmpty());
        EXPECT_EQ(QFileInfo(temporary).path(), systemTemporary);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A second lookup makes a folder of its own.
        EXPECT_NE(KnownFolders().path(KnownFolder::Temporary), temporary);
        // Files and links in it go with it; what a link points to stays.
        QDir().mkpath(temporary + "/sub");
        QFile(temporary + "/sub/page_1.png").open(QIODevice::WriteOnly);
        ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                            QFile::encodeName(temporary + "/link").constData()),
                  0);
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QFileInfo::exists(outsideFile));
    EXPECT_EQ(QDir(systemTemporary).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(KnownFoldersTest, anInstalledLookupAnswersInstead) {
    struct Fixed : KnownFolders {
        Fixed() : KnownFolders(NoTemporaryFolder{}) {}
        std::optional<QString> path(KnownFolder) const override { return std::nullopt; }
    };
    KnownFolders::setInstance(std::make_unique<Fixed>());
    EXPECT_EQ(services::knownFolderPath(KnownFolder::Downloads), std::nullopt);
    KnownFolders::setInstance(nullptr);
    EXPECT_EQ(services::knownFolderPath(KnownFolder::Downloads), home + "/Downloads");
}
