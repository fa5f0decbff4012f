/*
 * Reports network connection kinds over a method channel and an event channel, read from
 * QNetworkInformation's default backend, which is loaded when first needed. A check builds the
 * list through connectionKinds from the current reachability and medium. A listen sends that list
 * at once and again whenever a backend signal alters it. A new listen, a cancel and the destructor
 * all go through stop, which drops the sink and the signal connections.
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include <QNetworkInformation>
#include <QObject>

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "plugins/connectivity/connection_kinds.h"

using namespace vellum;

EncodableList connectionKinds(QNetworkInformation::Reachability reachability,
                              QNetworkInformation::TransportMedium medium) {
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    // Disconnected wins over any medium. Reachability short of online (local or site) still
    // reports the medium, so a local-only Wi-Fi link gives ["wifi"].
    if (reachability == Reachability::Disconnected) return {kConnectionNone};
    if (reachability == Reachability::Unknown) return {kConnectionOther};
    switch (medium) {
        case Medium::WiFi: return {kConnectionWifi};
        case Medium::Ethernet: return {kConnectionEthernet};
        case Medium::Cellular: return {kConnectionMobile};
        case Medium::Bluetooth: return {kConnectionBluetooth};
        case Medium::Unknown: break;
    }
    return {kConnectionOther};
}

namespace {

class ConnectivityPlugin : public Plugin {
public:
    explicit ConnectivityPlugin(BinaryMessenger* messenger)
        : m_methods(messenger, kConnectivityChannel), m_events(messenger, kConnectivityStatusChannel) {
        m_methods.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method == kConnectivityCheckMethod) return result->success(current());
            result->notImplemented();
        });
        m_events.setStreamHandler({
            [this](const EncodableValue&, std::unique_ptr<EventSink> sink) {
                listen(std::move(sink));
                return true;
            },
            [this](const EncodableValue&) { stop(); },
        });
    }

    ~ConnectivityPlugin() override { stop(); }

private:
    // Loaded on first use; stays null where no backend exists (then the kinds are ["other"]).
    static QNetworkInformation* information() {
        // Loading is tried again on each call for as long as no instance exists.
        if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
        return QNetworkInformation::instance();
    }

    static EncodableValue current() {
        const QNetworkInformation* info = information();
        if (!info) return EncodableValue(connectionKinds(QNetworkInformation::Reachability::Unknown, {}));
        return EncodableValue(connectionKinds(info->reachability(), info->transportMedium()));
    }

    void listen(std::unique_ptr<EventSink> sink) {
        // A second listen replaces the first: its sink and connections are dropped before the new
        // ones are made.
        stop();
        m_sink = std::move(sink);
        m_last = current();
        m_sink->success(m_last);
        // Without a backend there is nothing to connect, so the stream gets only this first event.
        if (QNetworkInformation* info = information()) {
            m_context = new QObject;
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_context,
                             [this] { notify(); });
            QObject::connect(info, &QNetworkInformation::transportMediumChanged, m_context,
                             [this] { notify(); });
        }
    }

    // Sends the kinds when they changed since the last event.
    void notify() {
        const EncodableValue kinds = current();
        // A signal that leaves the list unchanged sends nothing, such as reachability going from
        // local to online on the same medium.
        if (!m_sink || kinds == m_last) return;
        m_last = kinds;
        m_sink->success(kinds);
    }

    void stop() {
        // Deleting the context object breaks both connections, so no notify runs after stop or
        // after destruction.
        delete m_context;
        m_context = nullptr;
        m_sink.reset();
    }

    MethodChannel m_methods;
    EventChannel m_events;
    std::unique_ptr<EventSink> m_sink;
    EncodableValue m_last;
    QObject* m_context = nullptr;  // owns the connections of the running stream
};

}  // namespace

void registerConnectivityPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<ConnectivityPlugin>(registrar->messenger()));
}
