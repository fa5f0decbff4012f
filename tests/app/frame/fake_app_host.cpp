#include "fake_app_host.h"

#include <QTimer>

// The root goes first: tearing it down still sends messages (the connectivity subscription ends).
FakeAppHost::~FakeAppHost() {
    root.reset();
}

void FakeAppHost::send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) {
    // call is empty when the bytes do not decode as a method call, and the log then shows "send
    // ?".
    Sent entry{channel, vellum::decodeMethodCall(message)};
    if (onSend) onSend(entry);
    log.push_back("send " + (entry.call ? entry.call->method : std::string("?")));
    // An unset answer means an empty reply. An answer that returns nullopt means no reply is ever
    // delivered.
    std::optional<std::vector<uint8_t>> reply = answer ? answer(entry) : std::vector<uint8_t>{};
    // The entry is moved only after answer has seen it.
    sent.push_back(std::move(entry));
    // The zero-length timer delivers the reply on a later turn of the event loop, never inside
    // send. The reply bytes are moved into the lambda so they outlive this call.
    if (onReply && reply) QTimer::singleShot(0, [onReply, bytes = std::move(*reply)] { onReply(bytes); });
}

void FakeAppHost::setMessageHandler(const std::string& channel, MessageHandler handler) {
    // Passing an empty handler removes the channel's entry rather than storing an empty function.
    if (handler)
        handlers[channel] = std::move(handler);
    else
        handlers.erase(channel);
}

void FakeAppHost::runApp(QWidget* widget) {
    if (onRunApp) onRunApp();
    log.push_back("runApp");
    // Takes ownership, so any earlier root is deleted here.
    root.reset(widget);
    root->resize(1280, 720);
    root->show();
}

void FakeAppHost::reportStartupError(const std::string& message) {
    log.push_back("error");
    // Only the latest message is kept, while the log records one "error" per call.
    startupError = message;
}

std::string FakeAppHost::assetsPath() const {
    return MORPH_SOURCE_DIR;
}
