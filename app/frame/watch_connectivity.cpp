/*
 * Keeps one connectivity subscription alive for this object's lifetime; its callback ignores every
 * notification.
 */
#include "frame/watch_connectivity.h"

#include "services/connectivity.h"

namespace morphello {

ConnectivityWatch::ConnectivityWatch() = default;

ConnectivityWatch::~ConnectivityWatch() = default;

void ConnectivityWatch::watchConnectivity() {
    // Repeat calls return early, so at most one subscription exists.
    if (m_subscription) return;
    m_subscription =
        std::make_unique<services::ConnectivitySubscription>([](const services::ConnectionKinds&) {});
}

}  // namespace morphello
