#pragma once

#include <string>

#include "engine/app_abi.h"

// The module's side of the engine ("UI bindings"): the one AppHost the engine handed to the module's
// entry points. UI thread only.
namespace vellum::client {

// The engine's host interface; null before the entry points ran (or in a test that set none).
AppHost* appHost();
// Set by the entry points (app_entry.h); tests set a host of their own.
void setAppHost(AppHost* host);

// Makes sure channels can be used before any component runs: a QApplication exists and the engine
// has handed over its host. Throws std::logic_error otherwise.
void ensureInitialized();

// Hands the root of the interface to the engine, which takes ownership and presents it.
void runApp(class QWidget* root);
// The root last handed to runApp (null before, or once it is gone); its window is the application's
// top-level window.
class QWidget* rootWidget();
// Asks the engine for a frame soon.
void scheduleFrame();

}  // namespace vellum::client
