/*
 * Keeps all of an event channel's state in one shared State, which the channel owns and which its
 * message handler and sinks reach through weak pointers, so that they may outlive the channel. The
 * handler decodes "listen" and "cancel" method calls, starts or stops the stream through the
 * StreamHandler, and answers with an envelope. A generation counter, raised on every start and
 * stop, lets each sink tell whether its stream is still current.
 */
#include "engine/event_channel.h"

#include <iostream>

namespace vellum {

struct EventChannel::State {
    // Null once the messenger is gone.
    BinaryMessenger* messenger() const { return lifetime.expired() ? nullptr : messengerPointer; }

    BinaryMessenger* messengerPointer = nullptr;
    // The messenger's lifetime token; once it expires, the raw pointer above is no longer used.
    std::weak_ptr<const void> lifetime;
    std::string name;
    StreamHandler handler;
    bool active = false;
    // Counts streams, so that a sink of a cancelled stream goes quiet.
    uint64_t generation = 0;
};

namespace {

class ChannelSink : public EventSink {
public:
    ChannelSink(std::weak_ptr<EventChannel::State> state, uint64_t generation)
        : m_state(std::move(state)), m_generation(generation) {}

    void success(const EncodableValue& event) override { send(encodeSuccessEnvelope(event)); }
    void error(const std::string& code, const std::string& message, const EncodableValue& details) override {
        send(encodeErrorEnvelope(code, message, details));
    }
    void endOfStream() override { send({}); }

private:
    void send(std::vector<uint8_t> message) {
        auto state = m_state.lock();
        // Drops the event when the channel state is gone, when no stream is active, or when this
        // sink's stream was cancelled or replaced after the sink was made.
        if (!state || !state->active || state->generation != m_generation) return;
        if (BinaryMessenger* messenger = state->messenger()) messenger->send(state->name, std::move(message));
    }

    std::weak_ptr<EventChannel::State> m_state;
    uint64_t m_generation;
};

void cancelStream(EventChannel::State& state, const EncodableValue& arguments) {
    if (!state.active) return;
    state.active = false;
    // Raising the generation silences every earlier sink even if a new stream starts: a sink made
    // at generation 1 sees 2 or more and drops its events.
    ++state.generation;
    if (state.handler.onCancel) state.handler.onCancel(arguments);
}

}  // namespace

EventChannel::EventChannel(BinaryMessenger* messenger, std::string name)
    : m_state(std::make_shared<State>()) {
    m_state->messengerPointer = messenger;
    m_state->lifetime = messenger->lifetime();
    m_state->name = std::move(name);
}

EventChannel::~EventChannel() {
    cancelStream(*m_state, {});
    if (BinaryMessenger* messenger = m_state->messenger()) messenger->setMessageHandler(m_state->name, {});
}

void EventChannel::setStreamHandler(StreamHandler handler) {
    cancelStream(*m_state, {});
    m_state->handler = std::move(handler);
    BinaryMessenger* messenger = m_state->messenger();
    if (!messenger) return;
    std::weak_ptr<State> weak = m_state;
    messenger->setMessageHandler(m_state->name, [weak](std::vector<uint8_t> message,
                                                       BinaryMessenger::Reply reply) {
        auto state = weak.lock();
        if (!state) return reply({});
        auto call = decodeMethodCall(message);
        if (!call) {
            std::cerr << "channel " << state->name
                      << ": a message that is not a method call was answered with no reply" << std::endl;
            return reply({});
        }
        if (call->method == "listen") {
            cancelStream(*state, {});
            if (!state->handler.onListen) return reply({});
            state->active = true;
            // For example, from generation 2 a listen first cancels, raising it to 3, then starts
            // at 4; the sink made with 4 works until the next cancel or listen.
            const uint64_t generation = ++state->generation;
            if (state->handler.onListen(call->arguments, std::make_unique<ChannelSink>(weak, generation))) {
                reply(encodeSuccessEnvelope({}));
            } else {
                // A refused start is undone and the generation raised again, so a sink that the
                // handler kept anyway stays quiet.
                state->active = false;
                ++state->generation;
                reply(encodeErrorEnvelope("listen-refused", "the stream could not start"));
            }
        } else if (call->method == "cancel") {
            const bool wasActive = state->active;
            cancelStream(*state, call->arguments);
            reply(wasActive ? encodeSuccessEnvelope({})
                            : encodeErrorEnvelope("no-stream", "no active stream"));
        } else {
            reply({});
        }
    });
}

}  // namespace vellum
