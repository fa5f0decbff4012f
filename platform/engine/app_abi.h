#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The boundary between the engine (linked into the program) and the application module it loads
// (data/app.so). Both sides are built by the same compiler against the same Qt, so the engine hands
// the module one pointer to this interface and the module calls back through it; the module links
// nothing of the engine.
namespace vellum {

class AppHost {
public:
    // An empty byte list means "no reply" (no handler, or the handler gave nothing).
    using Reply = std::function<void(std::vector<uint8_t> reply)>;
    using MessageHandler = std::function<void(std::vector<uint8_t> message, Reply reply)>;

    virtual ~AppHost() = default;

    // Sends a message on a named channel; `onReply` runs later on the UI thread, exactly once.
    virtual void send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) = 0;
    // Installs (or, with an empty handler, removes) the module's handler for a channel.
    virtual void setMessageHandler(const std::string& channel, MessageHandler handler) = 0;

    // Hands the engine the root of the interface; the engine takes ownership, lays it out to fill
    // its view and presents frames of it.
    virtual void runApp(QWidget* root) = 0;
    // Asks for a frame to be presented soon.
    virtual void scheduleFrame() = 0;
    // Ends start-up with an error: the engine writes it to standard error and presents a frame
    // saying that the application could not start.
    virtual void reportStartupError(const std::string& message) = 0;

    // Absolute folder of the application's assets ("vellum_assets" in the project's data folder).
    virtual std::string assetsPath() const = 0;
    // The entry-point arguments the host passed on (UTF-8).
    virtual std::vector<std::string> entrypointArguments() const = 0;
};

}  // namespace vellum

// Symbols the application module exports; the engine resolves them with dlsym after loading it.
// The registrant runs first, then main. Both run on the UI thread.
#define VELLUM_APP_REGISTRANT_SYMBOL "vellum_app_register_plugins"
#define VELLUM_APP_MAIN_SYMBOL "vellum_app_main"
extern "C" {
using VellumAppRegistrantFn = void (*)(vellum::AppHost* host);
using VellumAppMainFn = void (*)(vellum::AppHost* host);
}
