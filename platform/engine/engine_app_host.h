#pragma once

#include "engine/app_abi.h"

namespace vellum {

class Engine;

// What the module calls back through. It outlives its engine: once the engine is gone, sends are
// answered with the empty reply and everything else is ignored, so a module that kept the pointer
// cannot reach freed memory.
class EngineAppHost : public AppHost {
public:
    explicit EngineAppHost(Engine* engine) : m_engine(engine) {}

    void detach() { m_engine = nullptr; }

    void send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) override;
    void setMessageHandler(const std::string& channel, MessageHandler handler) override;
    void runApp(QWidget* root) override;
    void scheduleFrame() override;
    void reportStartupError(const std::string& message) override;
    std::string assetsPath() const override;
    std::vector<std::string> entrypointArguments() const override;

private:
    Engine* m_engine;
};

}  // namespace vellum
