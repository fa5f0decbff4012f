/*
 * Tests initStoreIn, which prepares a store file named after its second argument plus .json inside
 * a documents folder. It makes a missing folder and writes an empty JSON object when the file is
 * missing. It leaves a readable store untouched and moves an unreadable one aside under a numbered
 * suffix. It throws StoreError when the folder is empty or cannot be made. initStore does the same
 * in the folder that XDG_DOCUMENTS_DIR names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "messenger_app_host.h"
#include "services/key_value_store.h"

using services::initStore;
using services::initStoreIn;
using services::StoreError;

namespace {

// A missing file gives a marker instead of throwing, so it shows in the equality failure.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test carries on
    // after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class KeyValueStore : public testing::Test {
protected:
    QString storePath() const { return documents.filePath("KeyValueStore.json"); }

    QTemporaryDir documents;
};

}  // namespace

TEST_F(KeyValueStore, aMissingFileIsCreated) {
    await(initStoreIn(documents.path(), "KeyValueStore"));
    // trimmed() lets the new file carry whitespace or a newline around {}.
    EXPECT_EQ(readAll(storePath()).trimmed(), "{}");
}

TEST_F(KeyValueStore, aMissingDocumentsFolderIsMade) {
    const QString folder = documents.filePath("not/yet/there");
    await(initStoreIn(folder, "KeyValueStore"));
    EXPECT_TRUE(QFile::exists(folder + "/KeyValueStore.json"));
}

TEST_F(KeyValueStore, aReadableStoreIsLeftAlone) {
    write(storePath(), R"({"kept": 1})");
    await(initStoreIn(documents.path(), "KeyValueStore"));
    EXPECT_EQ(readAll(storePath()), R"({"kept": 1})");
    // Only the store file is in the folder, so a readable store is not copied aside.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files), QStringList{"KeyValueStore.json"});
}

TEST_F(KeyValueStore, anUnreadableStoreIsMovedAsideAndKept) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    const std::vector<Case> cases = {
        {"notJson", "garbage \x01\x02"},
        {"jsonButNotAnObject", "[1, 2, 3]"},
        {"empty", ""},
        {"truncated", R"({"kept": )"},
    };
    // n counts the runs, so each case's copy is expected at .unreadable-n. The first case lands at
    // -1 and the fourth at -4, because the earlier copies still hold the lower numbers.
    int n = 0;
    for (const Case& c : cases) {
        write(storePath(), c.content);
        await(initStoreIn(documents.path(), "KeyValueStore"));
        ++n;
        EXPECT_EQ(readAll(storePath()).trimmed(), "{}") << c.name;
        // Every earlier copy stays; the newest takes the next free number.
        EXPECT_EQ(readAll(storePath() + ".unreadable-" + QString::number(n)), c.content) << c.name;
    }
    // Four moved-aside copies plus the store make five files.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files).size(), cases.size() + 1);
}

TEST_F(KeyValueStore, aDocumentsFolderThatCannotBeWrittenFails) {
    // A folder below a plain file cannot be made, even by root.
    write(documents.filePath("file"), "x");
    const QString folder = documents.filePath("file/Documents");
    try {
        await(initStoreIn(folder, "KeyValueStore"));
        ADD_FAILURE() << "the store must not initialise";
    } catch (const StoreError& error) {
        // Only the phrase "cannot be initialised" is checked, not the full message.
        EXPECT_NE(std::string(error.what()).find("cannot be initialised"), std::string::npos) << error.what();
    }
}

TEST_F(KeyValueStore, noDocumentsFolderFails) {
    // An empty QString as the folder.
    EXPECT_THROW(await(initStoreIn(QString(), "KeyValueStore")), StoreError);
}

TEST_F(KeyValueStore, theDefaultStoreLivesInTheDocumentsFolder) {
    // This points the default documents folder at the test's temporary folder. The variable is
    // unset right after the call.
    qputenv("XDG_DOCUMENTS_DIR", documents.path().toUtf8());
    await(initStore());
    qunsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_TRUE(QFile::exists(storePath()));
}
