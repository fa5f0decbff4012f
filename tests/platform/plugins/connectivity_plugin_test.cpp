/*
 * Checks that connection kinds follow reachability first and transport medium second, and that the
 * connectivity plugin answers "check" with the same list it sends as the first status event. The
 * plugin is registered on a fake registrar after the app host is set, and the host is cleared at
 * the end.
 */
#include <gtest/gtest.h>

#include "engine/module/bindings.h"
#include "engine/module/event_channel.h"
#include "engine/module/method_channel.h"
#include "fake_registrar.h"
#include "plugins/connectivity/connection_kinds.h"
#include "plugins/connectivity/connectivity_plugin.h"

using namespace vellum;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Disconnected gives "none" whatever the medium. Unknown reachability gives "other" even on
// Ethernet, as an unknown medium does while online.
TEST(ConnectionKinds, followTheReachabilityThenTheMedium) {
    struct Case {
        Reachability reachability;
        Medium medium;
        const char* kind;
    };
    const std::vector<Case> cases = {
        {Reachability::Disconnected, Medium::WiFi, "none"},
        {Reachability::Unknown, Medium::Ethernet, "other"},
        {Reachability::Online, Medium::WiFi, "wifi"},
        {Reachability::Online, Medium::Ethernet, "ethernet"},
        {Reachability::Site, Medium::Cellular, "mobile"},
        {Reachability::Local, Medium::Bluetooth, "bluetooth"},
        {Reachability::Online, Medium::Unknown, "other"},
    };
    for (const Case& c : cases) {
        // The kind is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(connectionKinds(c.reachability, c.medium), EncodableList{c.kind}) << c.kind;
    }
}

TEST(ConnectivityPlugin, checkAndTheFirstEventGiveTheCurrentKinds) {
    MessengerAppHost host;
    client::setAppHost(&host);
    FakeRegistrar registrar(host);
    registerConnectivityPlugin(&registrar);

    const EncodableValue checked = await(client::MethodChannel(kConnectivityChannel).invokeMethod("check"));
    const auto* kinds = checked.get<EncodableList>();
    ASSERT_NE(kinds, nullptr);
    // The current kinds are never an empty list, and each entry must be text.
    ASSERT_FALSE(kinds->empty());
    for (const auto& kind : *kinds) EXPECT_NE(kind.get<std::string>(), nullptr);

    std::vector<EncodableValue> events;
    client::EventChannel status(kConnectivityStatusChannel);
    status.listen([&](const EncodableValue& event) { events.push_back(event); });
    // Asserted so that front() is never read from an empty list if no event arrives.
    ASSERT_TRUE(spinUntil([&] { return !events.empty(); }));
    // The first status event carries the same kinds that "check" returned.
    EXPECT_EQ(events.front(), checked);
    status.cancel();
    client::setAppHost(nullptr);
}
