/*
 * Adapts a BinaryMessenger to method calls. Incoming messages are decoded and handed to the
 * handler with a MethodResult wrapped around the raw reply. Outgoing calls are encoded, and their
 * reply is decoded as an envelope. Each use first checks the messenger's lifetime token.
 */
#include "engine/method_channel.h"

#include <iostream>

namespace vellum {

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger), m_messengerLifetime(messenger->lifetime()), m_name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    // Only a channel that installed a handler clears its name, so destroying an unused channel
    // leaves another channel's handler on that name in place.
    if (m_hasHandler) {
        if (BinaryMessenger* live = messenger()) live->setMessageHandler(m_name, {});
    }
}

BinaryMessenger* MethodChannel::messenger() const {
    return m_messengerLifetime.expired() ? nullptr : m_messenger;
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    BinaryMessenger* live = messenger();
    if (!live) return;
    m_hasHandler = bool(handler);
    if (!handler) {
        live->setMessageHandler(m_name, {});
        return;
    }
    live->setMessageHandler(m_name, [name = m_name, handler = std::move(handler)](
                                        std::vector<uint8_t> message, BinaryMessenger::Reply reply) {
        auto call = decodeMethodCall(message);
        if (!call) {
            std::cerr << "channel " << name
                      << ": a message that is not a method call was answered with no reply" << std::endl;
            reply({});
            return;
        }
        handler(*call, std::make_unique<MethodResult>(std::move(reply)));
    });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 ReplyHandler onReply) {
    BinaryMessenger::Reply reply;
    // Without onReply an empty Reply is passed, so the answer is discarded without being decoded.
    if (onReply) {
        reply = [onReply = std::move(onReply)](std::vector<uint8_t> bytes) {
            onReply(decodeEnvelope(bytes));
        };
    }
    if (BinaryMessenger* live = messenger())
        live->send(m_name, encodeMethodCall({method, arguments}), std::move(reply));
}

}  // namespace vellum
