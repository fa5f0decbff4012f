#pragma once

#include <cstdint>
#include <functional>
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
};

}  // namespace vellum
