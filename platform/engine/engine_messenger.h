#pragma once

#include <map>
#include <string>

#include <QObject>

#include "engine/app_abi.h"
#include "engine/binary_messenger.h"

namespace vellum {

// Carries named channels in both directions: the program side's handlers (plug-ins, host channels)
// and the module side's handlers (AppHost::setMessageHandler). Messages and replies are posted to the
// UI thread's event loop, never delivered inside the call that sent them; the handler is looked up when
// the message is delivered. Every message gets exactly one reply: the empty reply when the receiving
// side has no handler, or when the handler dropped its reply callback without answering. Anything still
// posted when the messenger is destroyed is dropped.
class EngineMessenger : public QObject, public BinaryMessenger {
public:
    EngineMessenger();
    ~EngineMessenger() override;

    // Program side → module.
    void send(const std::string& channel, std::vector<uint8_t> message, Reply onReply = {}) override;
    void setMessageHandler(const std::string& channel, MessageHandler handler) override;

    // Module side → program.
    void sendToProgram(const std::string& channel, std::vector<uint8_t> message, Reply onReply);
    void setModuleHandler(const std::string& channel, MessageHandler handler);

private:
    using Handlers = std::map<std::string, MessageHandler>;

    void post(Handlers EngineMessenger::*handlers, std::string channel, std::vector<uint8_t> message,
              Reply onReply);

    Handlers m_programHandlers;
    Handlers m_moduleHandlers;
};

}  // namespace vellum
