#pragma once

namespace vellum {
class Engine;
}

// Registers the program's seven plug-ins with the engine, in their fixed order. No registration's
// outcome is examined. Main thread only.
void registerPlugins(vellum::Engine* registry);
