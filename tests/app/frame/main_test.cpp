/*
 * Tests the startup coroutine morphello::main against a FakeAppHost, which records log entries,
 * sent calls, channel handlers, the root widget and any startup error. HOME points at a temporary
 * directory, so the key-value store is made in its Documents folder. SetUp installs both the HOME
 * override and the host, and TearDown undoes them. indexOf and sentCall read the host's records to
 * check call order and arguments. The tests cover window calls against store creation, a normal
 * start, a store that cannot be made, a damaged store, connectivity notifications and a dark
 * desktop palette.
 */
#include "frame/main.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>

#include "engine/module/app_entry.h"
#include "engine/module/bindings.h"
#include "fake_app_host.h"
#include "frame/converter_app.h"
#include "frame/home_page_state.h"
#include "state/navigator.h"
#include "test_application.h"

namespace {

using morphello::HomePageState;

class MainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApplication(); }

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Saves the real HOME for TearDown, then points HOME at the temporary directory so no test
        // touches the user's files.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        vellum::client::setAppHost(&host);
    }

    void TearDown() override {
        // Destroys the application's widget tree before the host is detached and HOME is restored.
        host.root.reset();
        vellum::client::setAppHost(nullptr);
        qputenv("HOME", m_oldHome);
    }

    QString documents() const { return home.path() + QStringLiteral("/Documents"); }
    QString storeFile() const { return documents() + QStringLiteral("/KeyValueStore.json"); }

    // Position of the first exactly matching log entry, or -1 when the entry is absent.
    long indexOf(const std::string& entry) const {
        const auto found = std::find(host.log.begin(), host.log.end(), entry);
        return found == host.log.end() ? -1 : static_cast<long>(found - host.log.begin());
    }

    // The first recorded send whose call has this method name. Entries without a call are skipped,
    // and the result is null when nothing matches.
    const FakeAppHost::Sent* sentCall(const std::string& method) const {
        for (const FakeAppHost::Sent& entry : host.sent)
            if (entry.call && entry.call->method == method) return &entry;
        return nullptr;
    }

    HomePageState* homePage() const {
        // Null until main has given the host a root widget.
        return host.root ? host.root->findChild<morphello::HomePageState*>() : nullptr;
    }

    QTemporaryDir home;
    FakeAppHost host;

private:
    QByteArray m_oldHome;
};

TEST_F(MainTest, SendsTheWindowSizeCallsThenAwaitsTheStoreThenRunsTheApplication) {
    QDir().mkpath(documents());
    // Starts true and is ANDed at each setWindow send, so it ends false if the store file was
    // missing at any of them.
    bool storeThereAtSend = true;
    bool storeThereAtRun = false;
    host.onSend = [&](const FakeAppHost::Sent& entry) {
        // rfind with position 0 is a prefix test, matching both setWindowTitle and
        // setWindowMinimumSize.
        if (entry.call && entry.call->method.rfind("setWindow", 0) == 0)
            storeThereAtSend = storeThereAtSend && QFile::exists(storeFile());
    };
    host.onRunApp = [&] { storeThereAtRun = QFile::exists(storeFile()); };

    // A QCoro task starts at once and runs until its first suspension, so the sends can be checked
    // here before waitFor.
    QCoro::Task<> started = morphello::main();
    // Nothing waited for the window-size replies: both calls are out while the store still works.
    ASSERT_GE(indexOf("send setWindowTitle"), 0);
    EXPECT_LT(indexOf("send setWindowTitle"), indexOf("send setWindowMinimumSize"));
    QCoro::waitFor(started);

    EXPECT_FALSE(storeThereAtSend);
    EXPECT_TRUE(storeThereAtRun);
    EXPECT_LT(indexOf("send setWindowMinimumSize"), indexOf("runApp"));
    const auto* title = sentCall("setWindowTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->call->arguments, vellum::EncodableValue(std::string("Morphello")));
    const auto* minimum = sentCall("setWindowMinimumSize");
    ASSERT_NE(minimum, nullptr);
    // Minimum size is sent as a list of two doubles: width 900, height 680.
    EXPECT_EQ(minimum->call->arguments, vellum::EncodableValue(vellum::EncodableList{900.0, 680.0}));
    EXPECT_FALSE(host.startupError);
}

TEST_F(MainTest, StartsAndShowsTheHomePageWithNoPluginOnAnyChannel) {
    QCoro::waitFor(morphello::main());
    processEventsFor(50);  // the empty replies to the window-size calls arrive
    ASSERT_NE(homePage(), nullptr);
    EXPECT_TRUE(homePage()->isVisible());
    // Home page shows 24 converters when no plugin answers on any channel.
    EXPECT_EQ(homePage()->visibleConverters().size(), 24u);
    auto* root = host.root->findChild<state::Navigator*>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->depth(), 1);
    // The store's file was made in Documents, which did not exist before.
    EXPECT_TRUE(QFile::exists(storeFile()));
    EXPECT_FALSE(host.startupError);
}

TEST_F(MainTest, AStoreThatCannotBeInitialisedEndsMainBeforeTheApplicationRuns) {
    // Documents is a plain file: nothing can be made in it.
    QFile blocker(documents());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // startMain is used rather than waiting on main directly, so the host records the startup
    // error that main ends with.
    vellum::client::startMain(&host, &morphello::main);
    ASSERT_TRUE(waitUntil([&] { return host.startupError.has_value(); }));
    EXPECT_FALSE(host.startupError->empty());
    // Neither runApp nor a root widget means main stopped before the application ran.
    EXPECT_EQ(indexOf("runApp"), -1);
    EXPECT_EQ(host.root, nullptr);
    // The window-size calls went out before the store failed.
    EXPECT_LT(indexOf("send setWindowMinimumSize"), indexOf("error"));
}

TEST_F(MainTest, AnUnreadableStoreIsKeptAsideAndTheApplicationStarts) {
    QDir().mkpath(documents());
    QFile damaged(storeFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ not a store");
    damaged.close();

    QCoro::waitFor(morphello::main());
    EXPECT_NE(homePage(), nullptr);
    bool kept = false;
    // Looks for any file other than the store that still holds the damaged bytes, which shows the
    // bad store was renamed aside rather than deleted.
    for (const QString& name : QDir(documents()).entryList(QDir::Files)) {
        QFile file(documents() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (name != QStringLiteral("KeyValueStore.json") && file.readAll() == "{ not a store") kept = true;
    }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(QFile::exists(storeFile()));
}

TEST_F(MainTest, ConnectivityIsWatchedAndItsNotificationsChangeNothing) {
    QCoro::waitFor(morphello::main());
    processEventsFor(20);
    const auto listen = std::find_if(host.sent.begin(), host.sent.end(), [](const FakeAppHost::Sent& entry) {
        return entry.call && entry.call->method == "listen";
    });
    ASSERT_NE(listen, host.sent.end());
    // Handler registered on the channel where the listen call was sent. This is where connectivity
    // notifications arrive.
    auto handler = host.handlers.find(listen->channel);
    ASSERT_NE(handler, host.handlers.end());

    HomePageState* page = homePage();
    ASSERT_NE(page, nullptr);
    for (const char* kind : {"none", "wifi", "ethernet"}) {
        // Each notification is a success envelope holding one connection-kind string, and its
        // reply callback discards the reply.
        handler->second(vellum::encodeSuccessEnvelope(vellum::EncodableList{std::string(kind)}),
                        [](std::vector<uint8_t>) {});
        processEventsFor(10);
    }
    // Same home page, no selection, 24 converters and depth 1 show that the notifications changed
    // nothing.
    EXPECT_EQ(homePage(), page);
    EXPECT_EQ(page->selectedPage(), nullptr);
    EXPECT_EQ(page->visibleConverters().size(), 24u);
    EXPECT_EQ(host.root->findChild<state::Navigator*>()->depth(), 1);
}

TEST_F(MainTest, TheInterfaceKeepsItsLightLookOnADarkDesktop) {
    // The desktop palette is saved and restored right after the grab, so the dark palette does not
    // reach later tests.
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    QCoro::waitFor(morphello::main());
    processEventsFor(20);
    const QImage shot = host.root->grab().toImage();
    QApplication::setPalette(before);
    // The page background, between the side panel (248 wide at 1280) and the catalogue's search field.
    EXPECT_EQ(shot.pixelColor(248 + 8, shot.height() / 2), QColor(0xF6, 0xF7, 0xF9));
    EXPECT_EQ(shot.pixelColor(248 + 8, 8), QColor(0xF6, 0xF7, 0xF9));
}

}  // namespace
