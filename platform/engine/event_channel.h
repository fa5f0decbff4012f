#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/codec/method_codec.h"

namespace vellum {

// Where a stream handler sends its events. Events travel to the module as success envelopes on the
// channel, errors as error envelopes, the end of the stream as an empty message. Valid until the
// stream is cancelled or the channel is destroyed; UI thread only.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const EncodableValue& event) = 0;
    virtual void error(const std::string& code, const std::string& message = {},
                       const EncodableValue& details = {}) = 0;
    virtual void endOfStream() = 0;
};

// An event channel on the program side. The module subscribes with the method call "listen" and
// unsubscribes with "cancel" (standard method codec); each call is answered with success(null), or
// with an error reply when the handler refuses. One subscriber at a time: a second "listen" cancels the
// first stream before starting again. A channel that outlives its messenger does nothing any more.
class EventChannel {
public:
    struct StreamHandler {
        // Start sending events to `sink`; returning false answers "listen" with an error reply.
        std::function<bool(const EncodableValue& arguments, std::unique_ptr<EventSink> sink)> onListen;
        // Stop sending events; the sink handed to onListen must not be used any more.
        std::function<void(const EncodableValue& arguments)> onCancel;
    };

    EventChannel(BinaryMessenger* messenger, std::string name);
    ~EventChannel();
    EventChannel(const EventChannel&) = delete;
    EventChannel& operator=(const EventChannel&) = delete;

    void setStreamHandler(StreamHandler handler);

    // Shared with the message handler and the sinks, which may outlive the channel.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace vellum
