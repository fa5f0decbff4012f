#include "engine/method_channel.h"

#include <iostream>

namespace vellum {

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    if (m_hasHandler) m_messenger->setMessageHandler(m_name, {});
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    m_hasHandler = bool(handler);
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [name = m_name, handler = std::move(handler)](std::vector<uint8_t> message, BinaryMessenger::Reply reply) {
            auto call = decodeMethodCall(message);
            if (!call) {
                std::cerr << "channel " << name << ": a message that is not a method call was answered with no reply"
                          << std::endl;
                reply({});
                return;
            }
            handler(*call, std::make_unique<MethodResult>(std::move(reply)));
        });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments, ReplyHandler onReply) {
    BinaryMessenger::Reply reply;
    if (onReply) {
        reply = [onReply = std::move(onReply)](std::vector<uint8_t> bytes) { onReply(decodeEnvelope(bytes)); };
    }
    m_messenger->send(m_name, encodeMethodCall({method, arguments}), std::move(reply));
}

}  // namespace vellum
