/*
 * Passes the module's AppHost calls on to the engine while `m_engine` is set; after detach() each
 * call falls back to an empty reply, an empty value or nothing.
 */
#include "engine/engine_app_host.h"

#include <QTimer>
#include <QWidget>

#include "engine/engine_instance.h"

namespace vellum {

void EngineAppHost::send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) {
    if (m_engine) {
        m_engine->messenger()->sendToProgram(channel, std::move(message), std::move(onReply));
    } else if (onReply) {
        // The empty reply runs later from the event loop, never from inside send itself.
        QTimer::singleShot(0, [onReply = std::move(onReply)] { onReply({}); });
    }
}

void EngineAppHost::setMessageHandler(const std::string& channel, MessageHandler handler) {
    if (m_engine) m_engine->messenger()->setModuleHandler(channel, std::move(handler));
}

void EngineAppHost::runApp(QWidget* root) {
    if (m_engine) {
        m_engine->setRoot(root);
    } else {
        // No engine will take the root, so it is deleted here.
        delete root;
    }
}

void EngineAppHost::scheduleFrame() {
    if (m_engine) m_engine->scheduleFrame();
}

void EngineAppHost::reportStartupError(const std::string& message) {
    if (m_engine) m_engine->showStartupError(message);
}

std::string EngineAppHost::assetsPath() const {
    return m_engine ? m_engine->assetsPath() : std::string();
}

std::vector<std::string> EngineAppHost::entrypointArguments() const {
    return m_engine ? m_engine->arguments() : std::vector<std::string>();
}

}  // namespace vellum
