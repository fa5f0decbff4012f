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
    void error(const std::string& code, const std::string& message = {}, const EncodableValue& details = {});
    void notImplemented();

private:
    void deliver(std::vector<uint8_t> reply);

    Sink m_sink;
};

}  // namespace vellum
