/*
 * Delivers messages on named channels in both directions by posting each delivery as a queued call
 * on the messenger's own event loop, and looks up the handler only when that call runs. Each
 * message carries one shared ReplyOnce, which every copy of the reply callback also holds. So the
 * answer is sent at most once, and an empty answer goes out when the last holder is destroyed
 * without answering. Replies are queued too, so a reply callback never runs inside the handler
 * that answered.
 */
#include "engine/engine_messenger.h"

#include <memory>

#include <QPointer>

namespace vellum {

namespace {

// The reply side of one message: sends at most once, and the empty reply when the last copy of the
// handler's reply callback goes without answering.
class ReplyOnce {
public:
    ReplyOnce(QObject* context, BinaryMessenger::Reply target)
        : m_context(context), m_target(std::move(target)) {}
    // Runs after the last holder lets go; it sends the empty reply unless an answer already set
    // m_done.
    ~ReplyOnce() { send({}); }

    void send(std::vector<uint8_t> reply) {
        if (m_done) return;
        m_done = true;
        // The flag is set before this check, so a reply dropped because the messenger's context is
        // gone is never retried.
        if (!m_target || !m_context) return;
        QMetaObject::invokeMethod(
            m_context.data(),
            [target = std::move(m_target), reply = std::move(reply)]() mutable { target(std::move(reply)); },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    BinaryMessenger::Reply m_target;
    bool m_done = false;
};

}  // namespace

EngineMessenger::EngineMessenger() = default;

EngineMessenger::~EngineMessenger() = default;

void EngineMessenger::send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) {
    post(&EngineMessenger::m_moduleHandlers, channel, std::move(message), std::move(onReply));
}

void EngineMessenger::setMessageHandler(const std::string& channel, MessageHandler handler) {
    if (handler) {
        m_programHandlers[channel] = std::move(handler);
    } else {
        m_programHandlers.erase(channel);
    }
}

void EngineMessenger::sendToProgram(const std::string& channel, std::vector<uint8_t> message, Reply onReply) {
    post(&EngineMessenger::m_programHandlers, channel, std::move(message), std::move(onReply));
}

void EngineMessenger::setModuleHandler(const std::string& channel, MessageHandler handler) {
    if (handler) {
        m_moduleHandlers[channel] = std::move(handler);
    } else {
        m_moduleHandlers.erase(channel);
    }
}

// handlers selects the map searched at delivery: send uses the module side's map, sendToProgram
// the program side's.
void EngineMessenger::post(Handlers EngineMessenger::*handlers, std::string channel,
                           std::vector<uint8_t> message, Reply onReply) {
    auto reply = std::make_shared<ReplyOnce>(this, std::move(onReply));
    QMetaObject::invokeMethod(
        this,
        [this, handlers, channel = std::move(channel), message = std::move(message), reply]() mutable {
            auto found = (this->*handlers).find(channel);
            if (found == (this->*handlers).end()) {
                reply->send({});
                return;
            }
            // A copy: the handler may replace itself while it runs.
            MessageHandler handler = found->second;
            handler(std::move(message),
                    [reply](std::vector<uint8_t> bytes) { reply->send(std::move(bytes)); });
        },
        Qt::QueuedConnection);
}

}  // namespace vellum
