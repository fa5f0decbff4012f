/*
 * Tests message channels in both directions over a real EngineMessenger owned by MessengerAppHost.
 * host.send and the client:: channels act as the module side, while MethodChannel and EventChannel
 * built on host.messenger() act as the program side. Replies never arrive inside the sending call,
 * so each test sends, spins the event loop with spinUntil until its callback has run, and often
 * spins another 50 ms to show that no second reply follows. The fixture installs the host with
 * client::setAppHost for each test, which is how client channels created inside a test reach it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codec/message_codec.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/module/bindings.h"
#include "engine/module/event_channel.h"
#include "engine/module/method_channel.h"
#include "messenger_app_host.h"

using namespace vellum;

namespace {

class Channels : public testing::Test {
protected:
    // Set for each test and cleared in TearDown, so no client channel is left pointing at a
    // destroyed host.
    void SetUp() override { client::setAppHost(&host); }
    void TearDown() override { client::setAppHost(nullptr); }

    MessengerAppHost host;
};

}  // namespace

// Even a handler that replies at once must not run onReply inside send: replied is still false on
// return and flips only while the loop spins.
TEST_F(Channels, repliesArriveLaterNeverInsideSend) {
    host.messenger().setMessageHandler(
        "echo",
        [](std::vector<uint8_t> message, BinaryMessenger::Reply reply) { reply(std::move(message)); });
    std::vector<uint8_t> received;
    bool replied = false;
    host.send("echo", {4, 5}, [&](std::vector<uint8_t> reply) {
        replied = true;
        received = std::move(reply);
    });
    EXPECT_FALSE(replied);
    ASSERT_TRUE(spinUntil([&] { return replied; }));
    EXPECT_EQ(received, (std::vector<uint8_t>{4, 5}));
}

// A channel with no handler still answers, with an empty vector, and answers only once.
TEST_F(Channels, aChannelWithoutHandlerAnswersWithTheEmptyReply) {
    std::vector<std::vector<uint8_t>> replies;
    host.send("nobody/listens", {1},
              [&](std::vector<uint8_t> reply) { replies.push_back(std::move(reply)); });
    ASSERT_TRUE(spinUntil([&] { return !replies.empty(); }));
    EXPECT_TRUE(replies[0].empty());
    // The predicate never holds, so this spins the full 50 ms to give any duplicate reply time to
    // show up.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(replies.size(), 1u);
}

// A handler that lets its Reply go out of scope unused still produces exactly one empty reply.
TEST_F(Channels, aHandlerThatDropsItsReplyStillAnswersOnce) {
    host.messenger().setMessageHandler("forgetful", [](std::vector<uint8_t>, BinaryMessenger::Reply) {});
    int replies = 0;
    host.send("forgetful", {1}, [&](std::vector<uint8_t> reply) {
        EXPECT_TRUE(reply.empty());
        ++replies;
    });
    ASSERT_TRUE(spinUntil([&] { return replies > 0; }));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(replies, 1);
}

// Bytes that do not decode as a method call skip the handler, get an empty reply and write a
// stderr line naming the channel.
TEST_F(Channels, aMessageThatIsNotAMethodCallGetsTheEmptyReplyAndALine) {
    MethodChannel channel(&host.messenger(), "glintory/review");
    bool handlerRan = false;
    channel.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        handlerRan = true;
        result->success(true);
    });
    testing::internal::CaptureStderr();
    // Starts non-empty so that the emptiness check proves a reply overwrote it.
    std::vector<uint8_t> received{9};
    bool replied = false;
    host.send("glintory/review", {7, 200}, [&](std::vector<uint8_t> reply) {
        replied = true;
        received = std::move(reply);
    });
    spinUntil([&] { return replied; });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(replied);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(handlerRan);
    EXPECT_NE(errors.find("glintory/review"), std::string::npos) << errors;
}

// Client MethodChannel round trips: success values come back decoded, error replies throw
// MethodCallError carrying code, message and details, and notImplemented or a channel without a
// handler throws MissingPluginError.
TEST_F(Channels, methodCallsReachTheProgramSideAndComeBackDecoded) {
    MethodChannel channel(&host.messenger(), "test/methods");
    channel.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "double") {
            const auto* list = call.arguments.get<EncodableList>();
            EncodableList doubled;
            // Assumes every argument is a double; 900.0 and 680.0 become 1800.0 and 1360.0.
            for (const auto& value : *list) doubled.emplace_back(*value.get<double>() * 2);
            return result->success(doubled);
        }
        if (call.method == "fail") return result->error("bad", "it failed", EncodableValue(42));
        // Reached by every other method name, including "unknown" below.
        result->notImplemented();
    });
    const client::MethodChannel calls("test/methods");

    EXPECT_EQ(await(calls.invokeMethod("double", EncodableList{900.0, 680.0})),
              EncodableValue(EncodableList{1800.0, 1360.0}));

    try {
        await(calls.invokeMethod("fail"));
        ADD_FAILURE() << "an error reply must throw";
    } catch (const client::MethodCallError& error) {
        EXPECT_EQ(error.code(), "bad");
        EXPECT_EQ(error.message(), "it failed");
        EXPECT_EQ(error.details(), EncodableValue(42));
    }
    EXPECT_THROW(await(calls.invokeMethod("unknown")), client::MissingPluginError);
    EXPECT_THROW(await(client::MethodChannel("test/nobody").invokeMethod("any")), client::MissingPluginError);
}

// The reverse direction: a program-side MethodChannel invokes, and the module handler decodes the
// call and answers with its method name in a success envelope.
TEST_F(Channels, theProgramSideCallsTheModule) {
    host.setMessageHandler("test/module", [](std::vector<uint8_t> message, AppHost::Reply reply) {
        const auto call = decodeMethodCall(message);
        // "?" stands for bytes that did not decode as a call, so a wrong encoding shows as a
        // mismatched result.
        reply(encodeSuccessEnvelope(EncodableValue(call ? call->method : std::string("?"))));
    });
    MethodChannel channel(&host.messenger(), "test/module");
    std::optional<MethodReply> reply;
    channel.invokeMethod("ping", {}, [&](const MethodReply& decoded) { reply = decoded; });
    ASSERT_TRUE(spinUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->kind, MethodReply::Kind::Success);
    EXPECT_EQ(reply->result, EncodableValue("ping"));
}

// The listen handler keeps the sink and sends a first event at once; later events and errors from
// the kept sink reach the client callbacks, and after cancel the sink's events are no longer
// delivered.
TEST_F(Channels, eventsFlowFromListenUntilCancel) {
    EventChannel events(&host.messenger(), "test/events");
    std::unique_ptr<EventSink> sink;
    int cancels = 0;
    events.setStreamHandler({
        [&](const EncodableValue&, std::unique_ptr<EventSink> newSink) {
            sink = std::move(newSink);
            sink->success(EncodableList{"wifi"});
            return true;
        },
        [&](const EncodableValue&) { ++cancels; },
    });

    std::vector<EncodableValue> received;
    std::vector<std::string> errors;
    client::EventChannel subscription("test/events");
    subscription.listen([&](const EncodableValue& event) { received.push_back(event); },
                        [&](const std::string& code, const std::string&) { errors.push_back(code); });
    ASSERT_TRUE(spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], EncodableValue(EncodableList{"wifi"}));

    sink->success(EncodableList{"none"});
    sink->error("flaky", "lost the backend");
    ASSERT_TRUE(spinUntil([&] { return received.size() == 2 && errors.size() == 1; }));
    EXPECT_EQ(received[1], EncodableValue(EncodableList{"none"}));
    EXPECT_EQ(errors[0], "flaky");

    // The cancel must reach the program side's cancel handler exactly once.
    subscription.cancel();
    ASSERT_TRUE(spinUntil([&] { return cancels == 1; }));
    sink->success(EncodableList{"ethernet"});  // the cancelled stream's sink has gone quiet
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(received.size(), 2u);
}

// Listening where no stream handler exists calls the error callback and leaves the subscription
// not listening.
TEST_F(Channels, listeningWithoutAStreamHandlerReportsAnError) {
    std::vector<std::string> errors;
    client::EventChannel subscription("test/no-events");
    subscription.listen([](const EncodableValue&) {},
                        [&](const std::string& code, const std::string&) { errors.push_back(code); });
    ASSERT_TRUE(spinUntil([&] { return !errors.empty(); }));
    EXPECT_FALSE(subscription.isListening());
}

TEST(ChannelLifetime, channelsThatOutliveTheirMessengerLeaveItAlone) {
    // The host keeps its review channel until its window object goes, after the engine.
    auto messenger = std::make_unique<EngineMessenger>();
    auto methods = std::make_unique<MethodChannel>(messenger.get(), "glintory/review");
    methods->setMethodCallHandler(
        [](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(); });
    auto events = std::make_unique<EventChannel>(messenger.get(), "test/events");
    events->setStreamHandler({[](const EncodableValue&, std::unique_ptr<EventSink>) { return true; }, {}});
    // From here on both channels outlive the messenger they were built on, and every call below
    // must leave it alone.
    messenger.reset();
    methods->invokeMethod("anything");
    methods->setMethodCallHandler({});
    methods.reset();
    events.reset();
    SUCCEED();  // under AddressSanitizer a touch of the freed messenger fails here
}
