/*
 * Tests the URL-opening plug-in by sending encoded messages straight onto its channel through the
 * fake registrar's host and reading the boolean reply. RecordingXdgOpen puts a scripted xdg-open
 * first on PATH; its record shows which addresses were actually handed over. A true reply needs a
 * zero exit status. A failing or missing handler gives false. Malformed input gives false without
 * the handler ever running, which the empty record proves.
 */
#include <gtest/gtest.h>

#include "engine/codec/message_codec.h"
#include "engine/module/reply_awaitable.h"
#include "fake_registrar.h"
#include "plugins/url_opening/url_opening_plugin.h"
#include "recording_xdg_open.h"

using namespace vellum;

namespace {

// Encodes the message, sends it and waits in spinUntil for the reply. It gives nullopt when no
// reply comes in time, when the reply does not decode or when it holds no bool. A test expecting
// false therefore cannot pass on a missing or malformed reply.
std::optional<bool> sendAddress(MessengerAppHost& host, const EncodableValue& message) {
    std::optional<std::vector<uint8_t>> reply;
    host.send(kUrlOpeningChannel, encodeMessage(message),
              [&](std::vector<uint8_t> bytes) { reply = std::move(bytes); });
    if (!spinUntil([&] { return reply.has_value(); })) return std::nullopt;
    const auto decoded = decodeMessage(*reply);
    if (!decoded || !decoded->get<bool>()) return std::nullopt;
    return *decoded->get<bool>();
}

class UrlOpeningPlugin : public testing::Test {
protected:
    // Members are built before the constructor body runs, so host and registrar exist when the
    // plug-in registers.
    UrlOpeningPlugin() { registerUrlOpeningPlugin(&registrar); }

    MessengerAppHost host;
    FakeRegistrar registrar{host};
};

TEST_F(UrlOpeningPlugin, handsTheAddressToXdgOpenAndIsTrueWhenItTookIt) {
    RecordingXdgOpen xdgOpen(0);
    const char* address = "mailto:support@quillberry.example?subject=Support%3A%20Morphello";
    EXPECT_EQ(sendAddress(host, address), true);
    EXPECT_EQ(sendAddress(host, "https://quillberry.example/"), true);
    EXPECT_EQ(xdgOpen.received(), (QStringList{address, "https://quillberry.example/"}));
}

TEST_F(UrlOpeningPlugin, falseWhenTheHandlerFailsOrIsMissing) {
    // Each pass builds a new RecordingXdgOpen with its own folder, so the record starts empty. Its
    // destructor puts the old PATH back before the next pass.
    for (int status : {1, 3, 4}) {
        RecordingXdgOpen xdgOpen(status);
        EXPECT_EQ(sendAddress(host, "ms-windows-store://review/?ProductId=ABC"), false) << status;
        EXPECT_EQ(xdgOpen.received(), QStringList{"ms-windows-store://review/?ProductId=ABC"});
    }
    // With no program, PATH names only an empty folder, so nothing called xdg-open can be started.
    RecordingXdgOpen none(0, false);
    EXPECT_EQ(sendAddress(host, "https://quillberry.example/"), false);
}

TEST_F(UrlOpeningPlugin, refusesWhatIsNotAnAddressWithoutStartingAnything) {
    RecordingXdgOpen xdgOpen(0);
    // None of these refused inputs may reach the handler. The record file is never created, so
    // received() gives an empty list.
    EXPECT_EQ(sendAddress(host, EncodableValue(42)), false);
    EXPECT_EQ(sendAddress(host, "no scheme at all"), false);
    EXPECT_EQ(sendAddress(host, "http://exa mple.com/"), false);
    EXPECT_EQ(sendAddress(host, ""), false);
    EXPECT_TRUE(xdgOpen.received().isEmpty());
}

}  // namespace
