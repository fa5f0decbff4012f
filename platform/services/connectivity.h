#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

namespace vellum::client {
class EventChannel;
}

// The connectivity client. A connection kind is one of those in contracts/connectivity.h: "wifi",
// "ethernet", "mobile", "bluetooth", "other", or "none" (the only entry when there is no connection).
// UI thread only.
namespace services {

using ConnectionKinds = std::vector<std::string>;

// The current kinds; throws when the plug-in is missing or fails.
QCoro::Task<ConnectionKinds> checkConnectivity();

// A subscription to the change notifications: the listener runs on the UI thread with the current kinds,
// once on subscribing and on every change, until the subscription is destroyed.
class ConnectivitySubscription {
public:
    using Listener = std::function<void(const ConnectionKinds& kinds)>;

    explicit ConnectivitySubscription(Listener listener);
    ~ConnectivitySubscription();

private:
    std::unique_ptr<vellum::client::EventChannel> m_channel;
};

}  // namespace services
