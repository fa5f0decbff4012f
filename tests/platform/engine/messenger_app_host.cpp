/*
 * Implements the test AppHost: send records each channel and payload, then passes the message to
 * the messenger's program side, and handlers are installed on its module side. runApp takes
 * ownership of the root widget. spinUntil and the detail helpers let synchronous tests wait on the
 * event loop and on QCoro tasks.
 */
#include "messenger_app_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

MessengerAppHost::MessengerAppHost() = default;

MessengerAppHost::~MessengerAppHost() {
    delete m_root;
}

void MessengerAppHost::send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) {
    // Copied before message is moved on, so sent() keeps the bytes.
    m_sent.emplace_back(channel, message);
    m_messenger.sendToProgram(channel, std::move(message), std::move(onReply));
}

void MessengerAppHost::setMessageHandler(const std::string& channel, MessageHandler handler) {
    m_messenger.setModuleHandler(channel, std::move(handler));
}

void MessengerAppHost::runApp(QWidget* root) {
    // Deletes any earlier root before taking the new one; the destructor deletes the last.
    delete m_root;
    m_root = root;
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more so a condition met exactly at the deadline still counts.
    return done();
}

namespace detail {

QCoro::Task<> captureVoid(QCoro::Task<> task, Outcome* outcome) {
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

void finish(const Outcome& outcome) {
    // An unfinished task means spinUntil ran out of time.
    if (!outcome.done) throw std::runtime_error("the task did not end in time");
    if (outcome.error) std::rethrow_exception(outcome.error);
}

}  // namespace detail
