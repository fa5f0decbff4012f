#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named channels carrying bytes between the program side (plug-ins, the host's own channels) and the
// application module. Everything runs on the UI thread; replies are delivered later on the UI thread
// (never inside send), exactly once. An empty reply means "no reply": the receiving side has no handler
// for that channel, or its handler gave nothing.
namespace vellum {

class BinaryMessenger {
public:
    using Reply = std::function<void(std::vector<uint8_t> reply)>;
    using MessageHandler = std::function<void(std::vector<uint8_t> message, Reply reply)>;

    virtual ~BinaryMessenger() = default;

    // Sends a message to the module's handler of `channel`; `onReply` may be empty.
    virtual void send(const std::string& channel, std::vector<uint8_t> message, Reply onReply = {}) = 0;
    // Installs (an empty handler: removes) the program side's handler for `channel`.
    virtual void setMessageHandler(const std::string& channel, MessageHandler handler) = 0;

    // Expires when the messenger is destroyed, so that a channel that outlives its engine leaves the
    // messenger alone.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

}  // namespace vellum
