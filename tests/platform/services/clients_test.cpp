// The module-side clients of the plug-ins' channels, against program-side handlers of the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "contracts/connectivity.h"
#include "contracts/pdf_rendering.h"
#include "contracts/url_opening.h"
#include "contracts/window_sizing.h"
#include "engine/codec/message_codec.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/module/bindings.h"
#include "engine/module/channel_error.h"
#include "messenger_app_host.h"
#include "services/connectivity.h"
#include "services/file_error.h"
#include "services/pdf_rasterizer.h"
#include "services/url_launcher.h"
#include "services/window_size.h"

using namespace vellum;

namespace {

// Each test installs the recording host as the app host for client calls and removes it
// afterwards. host.sent() lists every outgoing message as a pair of channel and bytes.
class Clients : public testing::Test {
protected:
    void SetUp() override { client::setAppHost(&host); }
    void TearDown() override { client::setAppHost(nullptr); }

    MessengerAppHost host;
};

}  // namespace

TEST_F(Clients, windowSizeCallsGoOutAtOnceWithTheirArguments) {
    // Both calls return awaitables, but their messages go out before either is awaited.
    auto title = services::setWindowTitle("Morphello");
    auto minimum = services::setWindowMinimumSize(QSizeF(900.0, 680.0));
    // Sent before anything waited for them.
    ASSERT_EQ(host.sent().size(), 2u);
    EXPECT_EQ(host.sent()[0].first, kWindowSizingChannel);
    const auto titleCall = decodeMethodCall(host.sent()[0].second);
    ASSERT_TRUE(titleCall);
    EXPECT_EQ(titleCall->method, "setWindowTitle");
    EXPECT_EQ(titleCall->arguments, EncodableValue("Morphello"));
    const auto minimumCall = decodeMethodCall(host.sent()[1].second);
    ASSERT_TRUE(minimumCall);
    EXPECT_EQ(minimumCall->method, "setWindowMinimumSize");
    // The QSizeF is encoded as a list of two doubles, width then height.
    EXPECT_EQ(minimumCall->arguments, EncodableValue(EncodableList{900.0, 680.0}));
    // Nobody serves the channel here: the calls end with an error that a caller may ignore.
    EXPECT_THROW(await(std::move(title)), client::MissingPluginError);
    EXPECT_THROW(await(std::move(minimum)), client::MissingPluginError);
}

TEST_F(Clients, connectivityIsCheckedAndSubscribed) {
    MethodChannel methods(&host.messenger(), kConnectivityChannel);
    // A program-side handler answers "check" with a single kind. Any other method gets
    // notImplemented.
    methods.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "check") return result->success(EncodableList{"ethernet"});
        result->notImplemented();
    });
    EXPECT_EQ(await(services::checkConnectivity()), services::ConnectionKinds{"ethernet"});

    EventChannel events(&host.messenger(), kConnectivityStatusChannel);
    std::unique_ptr<EventSink> sink;
    // On listen, the handler keeps the sink so the test can push more events, and it sends "wifi"
    // at once. The cancel handler does nothing.
    events.setStreamHandler({[&](const EncodableValue&, std::unique_ptr<EventSink> newSink) {
                                 sink = std::move(newSink);
                                 sink->success(EncodableList{"wifi"});
                                 return true;
                             },
                             [](const EncodableValue&) {}});
    std::vector<services::ConnectionKinds> seen;
    {
        // The subscription exists only inside this block. seen is compared after it is gone.
        services::ConnectivitySubscription subscription(
            [&](const services::ConnectionKinds& kinds) { seen.push_back(kinds); });
        ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
        sink->success(EncodableList{"none"});
        // A value that is not a list never reaches the callback. The final comparison shows
        // exactly two entries.
        sink->success(EncodableValue(3));  // not a list of kinds: dropped
        ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    }
    EXPECT_EQ(seen, (std::vector<services::ConnectionKinds>{{"wifi"}, {"none"}}));
}

TEST_F(Clients, theUrlLauncherSpeaksThePluginsOwnMessages) {
    std::vector<std::string> opened;
    // A raw handler that speaks the plug-in's message format. It decodes the address as a string,
    // records it, and replies true only for addresses starting with "https:". So the two launches
    // below give true and then false.
    host.messenger().setMessageHandler(
        kUrlOpeningChannel, [&](std::vector<uint8_t> message, BinaryMessenger::Reply reply) {
            const auto address = decodeMessage(message);
            opened.push_back(*address->get<std::string>());
            reply(encodeMessage(EncodableValue(opened.back().starts_with("https:"))));
        });
    EXPECT_TRUE(await(services::launchUrl("https://example.org/privacy")));
    EXPECT_FALSE(await(services::launchUrl("mailto:support@example.org?subject=Hi")));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy",
                                                "mailto:support@example.org?subject=Hi"}));

    // An empty handler removes the one above, so the next launch finds no handler on the channel.
    host.messenger().setMessageHandler(kUrlOpeningChannel, {});
    EXPECT_THROW(await(services::launchUrl("https://example.org")), client::MissingPluginError);
}

TEST_F(Clients, thePdfRendererIsHandedNothingButARegularFile) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath("stuck.pdf");
    // Creates a named pipe. Opening it for reading would block until a writer appears. The folder
    // path next to it is a directory. Both must fail with FileError before any message is sent.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    services::PdfRasterizer rasterizer;
    for (const QString& path : {fifo, folder.path()}) {
        EXPECT_THROW(await(rasterizer.openPdf(path)), services::FileError) << path.toStdString();
    }
    EXPECT_TRUE(host.sent().empty()) << "nothing reached the renderer";
    QFile document(folder.filePath("real.pdf"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    // A regular file with a PDF header line is passed on. Exactly one message goes to the
    // renderer's channel, and it fails only because no handler serves that channel.
    document.write("%PDF-1.4\n");
    document.close();
    auto opened = rasterizer.openPdf(document.fileName());
    ASSERT_EQ(host.sent().size(), 1u);
    EXPECT_EQ(host.sent()[0].first, kPdfRenderingChannel);
    EXPECT_THROW(await(std::move(opened)), client::MissingPluginError);
}
