/*
 * Client for the connectivity plug-in: a one-shot query over a method channel and a subscription
 * over an event channel. Both turn what the plug-in sends into a list of connection-kind texts
 * through kindsFrom, which yields nothing for anything that is not a list of texts.
 */
#include "services/connectivity.h"

#include <stdexcept>

#include "contracts/connectivity.h"
#include "engine/module/event_channel.h"
#include "engine/module/method_channel.h"

namespace services {

namespace {

// Nothing when the value is not a list of texts.
std::optional<ConnectionKinds> kindsFrom(const vellum::EncodableValue& value) {
    const auto* list = value.get<vellum::EncodableList>();
    if (!list) return std::nullopt;
    ConnectionKinds kinds;
    for (const vellum::EncodableValue& entry : *list) {
        const auto* text = entry.get<std::string>();
        if (!text) return std::nullopt;
        kinds.push_back(*text);
    }
    return kinds;
}

}  // namespace

QCoro::Task<ConnectionKinds> checkConnectivity() {
    // Built once, on the first call, then shared by every later call.
    static const vellum::client::MethodChannel channel(kConnectivityChannel);
    std::string method = kConnectivityCheckMethod;
    const vellum::EncodableValue reply = co_await channel.invokeMethod(std::move(method));
    auto kinds = kindsFrom(reply);
    // A malformed reply becomes an exception thrown out of the awaiting coroutine.
    if (!kinds)
        throw std::runtime_error("the connectivity plug-in answered something other than a list of kinds");
    co_return *kinds;
}

ConnectivitySubscription::ConnectivitySubscription(Listener listener)
    : m_channel(std::make_unique<vellum::client::EventChannel>(kConnectivityStatusChannel)) {
    m_channel->listen([listener = std::move(listener)](const vellum::EncodableValue& event) {
        // Malformed events and an empty listener are dropped without notice; the subscription
        // keeps listening.
        if (auto kinds = kindsFrom(event); kinds && listener) listener(*kinds);
    });
}

// Defined here, where EventChannel is a complete type, so the unique_ptr can destroy it.
ConnectivitySubscription::~ConnectivitySubscription() = default;

}  // namespace services
