#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/codec/encodable_value.h"

namespace vellum::client {

// An event channel on the module side: `listen` sends the method call "listen" and from then on every
// success envelope that arrives on the channel is an event; an error envelope reaches onError; an empty
// message ends the stream. `cancel` (or destroying the channel) sends "cancel" and stops delivery.
// UI thread only. A refused or unanswered "listen" reaches onError with the reason.
class EventChannel {
public:
    using EventHandler = std::function<void(const EncodableValue& event)>;
    using ErrorHandler = std::function<void(const std::string& code, const std::string& message)>;

    explicit EventChannel(std::string name);
    ~EventChannel();
    EventChannel(const EventChannel&) = delete;
    EventChannel& operator=(const EventChannel&) = delete;

    void listen(EventHandler onEvent, ErrorHandler onError = {}, EncodableValue arguments = {});
    void cancel();
    bool isListening() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace vellum::client
