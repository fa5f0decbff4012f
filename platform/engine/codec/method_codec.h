#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/codec/encodable_value.h"

// The standard method codec on top of the message codec.
//   call:            value(method name as string), value(arguments)
//   success reply:   byte 0, value(result)
//   error reply:     byte 1, value(code as string), value(message: string or null), value(details)
//   not implemented: the empty reply (no bytes), which is also what a channel without handler answers.
namespace vellum {

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

std::vector<uint8_t> encodeMethodCall(const MethodCall& call);
// Nothing when the bytes are not a method call (malformed, or the name is not a string).
std::optional<MethodCall> decodeMethodCall(std::span<const uint8_t> message);

std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& result);
// The same bytes; a result that is a byte list becomes the envelope itself, its header put in front
// of the bytes where they lie (in place when the list has kByteListEnvelopeRoom bytes of capacity to
// spare), so that a large one is not copied into a buffer of its own.
std::vector<uint8_t> encodeSuccessEnvelope(EncodableValue&& result);
// The most a success envelope puts before a byte list: the envelope byte, the type byte and the size.
inline constexpr size_t kByteListEnvelopeRoom = 7;
std::vector<uint8_t> encodeErrorEnvelope(const std::string& code, const std::string& message,
                                         const EncodableValue& details = {});

// A decoded reply envelope.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented, Malformed };
    Kind kind = Kind::NotImplemented;
    EncodableValue result;        // Success
    std::string errorCode;        // Error
    std::string errorMessage;     // Error (empty when the sender gave null)
    EncodableValue errorDetails;  // Error
};

MethodReply decodeEnvelope(std::span<const uint8_t> reply);
// The same reply; a success whose result is a byte list takes the envelope's own buffer, the header
// moved out of the way, instead of a copy.
MethodReply decodeEnvelope(std::vector<uint8_t>&& reply);

// The reply object handed to a method-call handler. Exactly one reply is sent: the first of
// success/error/notImplemented; later calls are ignored, and a result dropped without any reply
// answers "not implemented" so that the caller is never left waiting.
class MethodResult {
public:
    using Sink = std::function<void(std::vector<uint8_t> reply)>;

    explicit MethodResult(Sink sink);
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const EncodableValue& result = {});
    void success(EncodableValue&& result);
    void error(const std::string& code, const std::string& message = {}, const EncodableValue& details = {});
    void notImplemented();

private:
    void deliver(std::vector<uint8_t> reply);

    Sink m_sink;
};

}  // namespace vellum
