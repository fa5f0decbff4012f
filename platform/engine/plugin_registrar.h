#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/binary_messenger.h"
#include "win32/windows.h"

namespace vellum {

// A host-side plug-in's own state, kept by its registrar and destroyed with the engine (before the
// messenger goes).
class Plugin {
public:
    virtual ~Plugin() = default;
};

// What a host-side plug-in gets when it registers: the engine's messenger and a way to see the
// messages of the top-level window before the host handles them. UI thread only; the registrar lives
// as long as the engine.
class PluginRegistrar {
public:
    // Returns the result when the delegate handled the message, nothing to let it pass on.
    using WindowProcDelegate =
        std::function<std::optional<LRESULT>(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)>;

    virtual ~PluginRegistrar() = default;

    virtual const std::string& key() const = 0;
    virtual BinaryMessenger* messenger() = 0;
    // The engine's view (a child window); its root ancestor is the top-level window once the host has
    // parented the view (after registration).
    virtual HWND viewWindowHandle() const = 0;

    // Delegates are consulted in the order of registration; the first that handles a message ends the
    // search. The returned id removes the delegate again.
    virtual int registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) = 0;
    virtual void unregisterTopLevelWindowProcDelegate(int id) = 0;

    // Keeps the plug-in alive as long as the engine.
    virtual void addPlugin(std::unique_ptr<Plugin> plugin) = 0;
};

}  // namespace vellum
