/*
 * Frames method calls and reply envelopes out of values written and read by writeValue and
 * readValue. A call is two values in a row; a reply is an envelope byte followed by one or three
 * values, or no bytes at all for "not implemented". The rvalue overloads of encodeSuccessEnvelope
 * and decodeEnvelope reuse a byte-list result's buffer instead of copying it. MethodResult sends
 * every reply path, including its destructor, through deliver, which empties the sink before
 * calling it, so only the first reply goes out.
 */
#include "engine/codec/method_codec.h"

#include "engine/codec/message_codec.h"

#include <utility>

namespace vellum {

namespace {

constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;

}  // namespace

std::vector<uint8_t> encodeMethodCall(const MethodCall& call) {
    std::vector<uint8_t> out;
    writeValue(out, EncodableValue(call.method));
    writeValue(out, call.arguments);
    return out;
}

std::optional<MethodCall> decodeMethodCall(std::span<const uint8_t> message) {
    size_t offset = 0;
    auto name = readValue(message, offset);
    // A name of any other type is not a method call.
    if (!name || !name->get<std::string>()) return std::nullopt;
    auto arguments = readValue(message, offset);
    // The arguments must end exactly where the message does.
    if (!arguments || offset != message.size()) return std::nullopt;
    return MethodCall{*name->get<std::string>(), std::move(*arguments)};
}

std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& result) {
    std::vector<uint8_t> out{kSuccessEnvelope};
    writeValue(out, result);
    return out;
}

std::vector<uint8_t> encodeSuccessEnvelope(EncodableValue&& result) {
    auto* bytes = result.get<std::vector<uint8_t>>();
    // Any other type takes the copying overload; std::as_const selects that overload instead of
    // recursing into this one.
    if (!bytes) return encodeSuccessEnvelope(std::as_const(result));
    std::vector<uint8_t> header{kSuccessEnvelope};
    // The header holds the envelope byte, the type byte and at most five size bytes, seven in all,
    // which is kByteListEnvelopeRoom.
    writeByteListHeader(header, bytes->size());
    std::vector<uint8_t> envelope = std::move(*bytes);
    // The output matches the copying overload's bytes, since byte lists have no padding; `result`
    // is left holding a moved-from list.
    envelope.insert(envelope.begin(), header.begin(), header.end());
    return envelope;
}

std::vector<uint8_t> encodeErrorEnvelope(const std::string& code, const std::string& message,
                                         const EncodableValue& details) {
    std::vector<uint8_t> out{kErrorEnvelope};
    writeValue(out, EncodableValue(code));
    // An empty message is sent as null, and decodeEnvelope turns null back into an empty string,
    // so the two read the same.
    writeValue(out, message.empty() ? EncodableValue() : EncodableValue(message));
    writeValue(out, details);
    return out;
}

MethodReply decodeEnvelope(std::span<const uint8_t> reply) {
    MethodReply decoded;
    if (reply.empty()) return decoded;  // not implemented
    // Set before parsing, so every early return below, and an unknown envelope byte, reports
    // Malformed.
    decoded.kind = MethodReply::Kind::Malformed;
    // Starts past the envelope byte; padding is still counted from the start of the reply,
    // matching the encoders, where the envelope byte was already in the buffer.
    size_t offset = 1;
    if (reply[0] == kSuccessEnvelope) {
        auto result = readValue(reply, offset);
        if (!result || offset != reply.size()) return decoded;
        decoded.kind = MethodReply::Kind::Success;
        decoded.result = std::move(*result);
    } else if (reply[0] == kErrorEnvelope) {
        auto code = readValue(reply, offset);
        if (!code || !code->get<std::string>()) return decoded;
        auto message = readValue(reply, offset);
        if (!message || !(message->isNull() || message->get<std::string>())) return decoded;
        auto details = readValue(reply, offset);
        if (!details || offset != reply.size()) return decoded;
        decoded.kind = MethodReply::Kind::Error;
        decoded.errorCode = *code->get<std::string>();
        decoded.errorMessage = message->isNull() ? std::string() : *message->get<std::string>();
        decoded.errorDetails = std::move(*details);
    }
    return decoded;
}

MethodReply decodeEnvelope(std::vector<uint8_t>&& reply) {
    const std::optional<size_t> header =
        reply.empty() || reply[0] != kSuccessEnvelope ? std::nullopt : byteListHeaderSize(reply, 1);
    if (!header) return decodeEnvelope(std::span<const uint8_t>(reply));
    reply.erase(reply.begin(), reply.begin() + std::ptrdiff_t(1 + *header));
    MethodReply decoded;
    decoded.kind = MethodReply::Kind::Success;
    decoded.result = EncodableValue(std::move(reply));
    return decoded;
}

MethodResult::MethodResult(Sink sink) : m_sink(std::move(sink)) {}

MethodResult::~MethodResult() {
    // A result dropped without a reply sends the empty reply; after an earlier reply the sink is
    // already empty and this does nothing.
    deliver({});
}

void MethodResult::success(const EncodableValue& result) {
    deliver(encodeSuccessEnvelope(result));
}

void MethodResult::success(EncodableValue&& result) {
    deliver(encodeSuccessEnvelope(std::move(result)));
}

void MethodResult::error(const std::string& code, const std::string& message, const EncodableValue& details) {
    deliver(encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() {
    deliver({});
}

void MethodResult::deliver(std::vector<uint8_t> reply) {
    if (!m_sink) return;
    // Cleared before the call, so a sink that drops the last owner of this object cannot reply twice.
    Sink sink = std::move(m_sink);
    // The state of a moved-from std::function is unspecified, so it is set to null explicitly;
    // this is what makes later calls do nothing.
    m_sink = nullptr;
    sink(std::move(reply));
}

}  // namespace vellum
