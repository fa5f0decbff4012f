/*
 * Builds the exception texts for failed method calls made from the module.
 */
#include "engine/module/channel_error.h"

namespace vellum::client {

MethodCallError::MethodCallError(std::string code, std::string message, EncodableValue details)
    : std::runtime_error(message.empty() ? code : code + ": " + message),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_details(std::move(details)) {}

MissingPluginError::MissingPluginError(const std::string& channel, const std::string& method)
    : std::runtime_error("no implementation found for method " + method + " on channel " + channel) {}

}  // namespace vellum::client
