#pragma once

#include <memory>

#include <QObject>

namespace services {
class ConnectivitySubscription;
}

namespace morphello {

// Holds the application's subscription to the connectivity monitor. A notification changes nothing:
// no state, no message, no navigation. UI thread only.
class ConnectivityWatch : public QObject {
    Q_OBJECT
public:
    ConnectivityWatch();
    ~ConnectivityWatch() override;

    // Subscribes to the change notifications; the subscription lasts as long as this object.
    // A second call keeps the first subscription.
    void watchConnectivity();
    bool isWatching() const { return m_subscription != nullptr; }

private:
    std::unique_ptr<services::ConnectivitySubscription> m_subscription;
};

}  // namespace morphello
