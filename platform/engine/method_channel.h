#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/codec/method_codec.h"

namespace vellum {

// A method channel on the program side, over the standard method codec. Runs on the UI thread.
// A message that does not decode as a method call is answered with an empty reply and reported with a
// line on standard error. The channel removes its handler when it is destroyed; a channel that outlives
// its messenger does nothing any more (calls on it are dropped).
class MethodChannel {
public:
    using MethodCallHandler =
        std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
    // Called once with the decoded reply (Kind::NotImplemented for an empty one).
    using ReplyHandler = std::function<void(const MethodReply& reply)>;

    MethodChannel(BinaryMessenger* messenger, std::string name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const std::string& name() const { return m_name; }

    // An empty handler removes it: calls are then answered with an empty reply.
    void setMethodCallHandler(MethodCallHandler handler);
    // Calls a method on the module side.
    void invokeMethod(const std::string& method, const EncodableValue& arguments = {},
                      ReplyHandler onReply = {});

private:
    BinaryMessenger* messenger() const;

    BinaryMessenger* m_messenger;
    std::weak_ptr<const void> m_messengerLifetime;
    std::string m_name;
    bool m_hasHandler = false;
};

}  // namespace vellum
