/*
 * Turns a channel call into a coroutine: invoke encodes the call, sends it through the host with a
 * ReplyAwaitable callback, suspends until the reply, then decodes the envelope into a value or an
 * exception. MethodChannel only hands its name to that free coroutine.
 */
#include "engine/module/method_channel.h"

#include "engine/module/bindings.h"
#include "engine/module/reply_awaitable.h"

namespace vellum::client {

namespace {

// A free coroutine: it keeps its own copies, so the channel object may go away while a call waits.
QCoro::Task<EncodableValue> invoke(std::string channel, std::string method, EncodableValue arguments) {
    AppHost* host = appHost();
    // With no host, the call is reported as a missing plug-in, the same as an empty reply.
    if (!host) throw MissingPluginError(channel, method);
    ReplyAwaitable reply;
    host->send(channel, encodeMethodCall({method, std::move(arguments)}), reply.callback());
    std::vector<uint8_t> bytes = co_await reply;
    MethodReply decoded = decodeEnvelope(std::move(bytes));
    switch (decoded.kind) {
        case MethodReply::Kind::Success: co_return std::move(decoded.result);
        case MethodReply::Kind::Error:
            throw MethodCallError(decoded.errorCode, decoded.errorMessage, decoded.errorDetails);
        case MethodReply::Kind::NotImplemented:
        // Both fall out of the switch to the MissingPluginError below.
        case MethodReply::Kind::Malformed: break;
    }
    throw MissingPluginError(channel, method);
}

}  // namespace

MethodChannel::MethodChannel(std::string name) : m_name(std::move(name)) {}

QCoro::Task<EncodableValue> MethodChannel::invokeMethod(std::string method, EncodableValue arguments) const {
    return invoke(m_name, std::move(method), std::move(arguments));
}

}  // namespace vellum::client
