/*
 * Subscribes to a named channel. listen installs a host message handler that turns incoming
 * envelopes into events, then sends a "listen" call whose reply matters only when it is not a
 * success. Both closures hold a weak pointer to the shared State, so messages arriving after the
 * channel is destroyed are dropped. The generation number lets a late reply check that it still
 * belongs to the current subscription. cancel clears the handler, bumps the generation and sends
 * "cancel"; listen and the destructor both call it first.
 */
#include "engine/module/event_channel.h"

#include "engine/codec/method_codec.h"
#include "engine/module/bindings.h"

namespace vellum::client {

struct EventChannel::State {
    std::string name;
    bool listening = false;
    // Counts subscriptions, so that the reply to an old "listen" cannot report on a newer one.
    uint64_t generation = 0;
    EventHandler onEvent;
    ErrorHandler onError;
};

namespace {

void reportError(const EventChannel::ErrorHandler& onError, const std::string& code,
                 const std::string& message) {
    if (onError) onError(code, message);
}

}  // namespace

EventChannel::EventChannel(std::string name) : m_state(std::make_shared<State>()) {
    m_state->name = std::move(name);
}

EventChannel::~EventChannel() {
    cancel();
}

void EventChannel::listen(EventHandler onEvent, ErrorHandler onError, EncodableValue arguments) {
    // Tears down any earlier subscription, and sends its "cancel", before the new handlers replace
    // the old ones; it does nothing when not listening.
    cancel();
    AppHost* host = appHost();
    m_state->onEvent = std::move(onEvent);
    m_state->onError = std::move(onError);
    // Without a host the handlers are still stored but listening stays false, so isListening
    // reports false and the new onError gets the reason.
    if (!host) {
        reportError(m_state->onError, "no-host", "the engine has not handed over its host");
        return;
    }
    m_state->listening = true;
    // Example: a first listen takes generation 1, cancel bumps it to 2, and a second listen takes
    // 3, so the first call's late reply, which captured 1, fails the check below.
    const uint64_t generation = ++m_state->generation;
    std::weak_ptr<State> weak = m_state;

    host->setMessageHandler(m_state->name, [weak](std::vector<uint8_t> message, AppHost::Reply reply) {
        // Every incoming message is acknowledged at once with an empty reply, even when it is then
        // dropped.
        reply({});
        auto state = weak.lock();
        if (!state || !state->listening) return;
        const MethodReply event = decodeEnvelope(message);
        switch (event.kind) {
            case MethodReply::Kind::Success:
                if (state->onEvent) state->onEvent(event.result);
                break;
            case MethodReply::Kind::Error:
                reportError(state->onError, event.errorCode, event.errorMessage);
                break;
            case MethodReply::Kind::NotImplemented: state->listening = false; break;  // end of stream
            case MethodReply::Kind::Malformed:
                reportError(state->onError, "malformed-event", "an event did not decode");
                break;
        }
    });

    host->send(m_state->name, encodeMethodCall({"listen", std::move(arguments)}),
               [weak, generation](std::vector<uint8_t> bytes) {
                   auto state = weak.lock();
                   if (!state || !state->listening || state->generation != generation) return;
                   const MethodReply reply = decodeEnvelope(bytes);
                   // A success only confirms the subscription; events themselves arrive through
                   // the message handler above.
                   if (reply.kind == MethodReply::Kind::Success) return;
                   state->listening = false;
                   if (reply.kind == MethodReply::Kind::Error) {
                       reportError(state->onError, reply.errorCode, reply.errorMessage);
                   } else {
                       // A not-implemented or malformed reply both count as nobody listening on
                       // the other side.
                       reportError(state->onError, "no-listener",
                                   "nothing listens on channel " + state->name);
                   }
               });
}

void EventChannel::cancel() {
    if (!m_state->listening) return;
    m_state->listening = false;
    // The bump makes a pending "listen" reply stale even if a later listen sets listening again.
    ++m_state->generation;
    if (AppHost* host = appHost()) {
        // Clears the handler before "cancel" goes out, so no event is delivered after cancel
        // returns.
        host->setMessageHandler(m_state->name, {});
        host->send(m_state->name, encodeMethodCall({"cancel", EncodableValue()}), {});
    }
}

bool EventChannel::isListening() const {
    return m_state->listening;
}

}  // namespace vellum::client
