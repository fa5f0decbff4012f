#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "services/known_folders.h"

using services::KnownFolder;
using services::knownFolderPath;
using services::KnownFolders;

TEST(KnownFolders, anAbsoluteXdgFolderInTheEnvironmentWins) {
    struct Case {
        KnownFolder folder;
        const char* variable;
    };
    for (const Case& c : {Case{KnownFolder::Downloads, "XDG_DOWNLOAD_DIR"},
                          Case{KnownFolder::Documents, "XDG_DOCUMENTS_DIR"}}) {
        qputenv(c.variable, "/tmp/morph-folder/");
        EXPECT_EQ(knownFolderPath(c.folder), QString("/tmp/morph-folder")) << c.variable;
        // A relative value is not a folder: the standard lookup answers.
        qputenv(c.variable, "relative/folder");
        EXPECT_NE(knownFolderPath(c.folder), QString("relative/folder")) << c.variable;
        qunsetenv(c.variable);
    }
}

TEST(KnownFolders, theTemporaryFolderIsTheSystemOne) {
    EXPECT_EQ(knownFolderPath(KnownFolder::Temporary),
              QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

TEST(KnownFolders, anInstalledLookupAnswersInstead) {
    struct Fixed : KnownFolders {
        std::optional<QString> path(KnownFolder) const override { return std::nullopt; }
    };
    KnownFolders::setInstance(std::make_unique<Fixed>());
    EXPECT_EQ(knownFolderPath(KnownFolder::Downloads), std::nullopt);
    KnownFolders::setInstance(nullptr);
    EXPECT_NE(knownFolderPath(KnownFolder::Temporary), std::nullopt);
}
