#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/engine_project.h"
#include "engine/plugin_registrar.h"
#include "win32/windows.h"

// The engine's client layer: what the host program calls. Everything runs on the UI thread (the Qt
// GUI thread, the host's main thread). Failures are reported by the client layer itself as a line on
// standard error, and show as a null handle.
namespace vellum {

class Engine;          // runs the application module: loads data/app.so, hosts its root, presents frames
class ViewController;  // owns one engine and its view
class View;            // the engine's view: a child window the host parents into its client area

struct EngineProperties {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring aotLibraryPath;
    std::string entrypoint;  // empty: the module's main
    int argc = 0;
    const char* const* argv = nullptr;  // UTF-8; null when argc is 0
    int32_t option1 = 0;
    int32_t option2 = 0;
    int32_t option3 = 0;
};

// Creates the engine and starts it: resolves the project's paths, registers the fonts of the assets,
// loads the module and runs its registrant, then its main. Null (and a line on standard error) when
// the module is missing, cannot be loaded or lacks its entry points.
Engine* createEngine(const EngineProperties& properties);
// Destroys an engine that no view controller owns.
void destroyEngine(Engine* engine);

// Creates the engine from `project` and a view of width x height physical pixels. Never null; when the
// engine or the view cannot be made, a line goes to standard error and the controller has none.
ViewController* createViewController(int width, int height, const EngineProject& project);
// View, engine and controller are gone afterwards; null is accepted.
void destroyViewController(ViewController* controller);

Engine* controllerEngine(ViewController* controller);
View* controllerView(ViewController* controller);
HWND viewWindowHandle(View* view);

// A registrar for the plug-in `key` on the running engine; the engine owns it.
PluginRegistrar* pluginRegistrar(Engine* engine, const std::string& key);
BinaryMessenger* engineMessenger(Engine* engine);

// `callback` runs once, on the UI thread, after the next presented frame, and is released afterwards.
void setNextFrameCallback(Engine* engine, std::function<void()> callback);
// Schedules a frame.
void forceRedraw(ViewController* controller);

// Offers a message of the top-level window to the plug-ins' delegates (in registration order). True
// when one handled it; `result` then holds its result.
bool handleTopLevelWindowProc(ViewController* controller, HWND hwnd, UINT message, WPARAM wparam,
                              LPARAM lparam, LRESULT* result);

// Registers the fonts of the assets folder again and relayouts, so text follows installed fonts.
void reloadSystemFonts(Engine* engine);

// 96 x the device pixel ratio of the monitor's screen (96 = 100 %).
UINT dpiForMonitor(HMONITOR monitor);

// Makes the engine's own output (std::cout/std::cerr and stdio) follow descriptors 1 and 2 again,
// after a console was attached.
void resyncOutputStreams();

}  // namespace vellum
