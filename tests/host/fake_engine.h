#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

class QWidget;

// A stand-in for the engine's client layer, so the host's windows can be driven and watched without
// loading an application module. GUI thread only.
namespace fake {

struct EngineLog {
    // What the host asked for, in order: "create 1280x720", "registrar ConnectivityPlugin",
    // "registerConnectivityPlugin(ConnectivityPlugin)", "channel glintory/review",
    // "handler glintory/review", "frame callback", "redraw", "reload fonts",
    // "handler removed glintory/review", "destroy", "channel closed".
    std::vector<std::string> calls;
    // Messages the engine claims as handled, with the result it gives.
    std::set<UINT> handledMessages;
    LRESULT handledResult = 0;
    // Every message offered to the engine.
    std::vector<UINT> offered;
    bool failEngine = false;
    bool failView = false;
    // Called inside createViewController, before the window has its controller.
    std::function<void()> onCreateController;
    std::function<void()> nextFrame;
    QWidget* view = nullptr;
    bool engineAlive = false;
};

// Cleared by reset(); the same object for the whole test binary.
EngineLog& log();
void reset();
// Runs the pending next-frame callback, as the engine does when a frame was presented.
void presentFrame();
// Index of the first call equal to `call`, or -1.
int indexOf(const std::string& call);

}  // namespace fake
