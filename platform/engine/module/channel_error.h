#pragma once

#include <stdexcept>
#include <string>

#include "engine/codec/encodable_value.h"

namespace vellum::client {

// A method call answered with an error reply.
class MethodCallError : public std::runtime_error {
public:
    MethodCallError(std::string code, std::string message, EncodableValue details);

    const std::string& code() const { return m_code; }
    const std::string& message() const { return m_message; }
    const EncodableValue& details() const { return m_details; }

private:
    std::string m_code;
    std::string m_message;
    EncodableValue m_details;
};

// A method call answered with the empty reply: nothing on the other side implements it (no handler
// on the channel, or the method is not implemented there).
class MissingPluginError : public std::runtime_error {
public:
    MissingPluginError(const std::string& channel, const std::string& method);
};

}  // namespace vellum::client
