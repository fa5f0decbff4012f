/*
 * Forwards the messenger, view handle and window-procedure delegate calls to the engine it was
 * made with, and owns the plug-ins added to it until the registrar is destroyed.
 */
#include "engine/engine_registrar.h"

#include "engine/engine_instance.h"

namespace vellum {

EngineRegistrar::EngineRegistrar(Engine* engine, std::string key) : m_engine(engine), m_key(std::move(key)) {}

EngineRegistrar::~EngineRegistrar() {
    // Newest first, as they were made.
    while (!m_plugins.empty()) m_plugins.pop_back();
}

BinaryMessenger* EngineRegistrar::messenger() {
    // Every registrar returns the engine's single messenger, so plug-ins under different keys
    // share one channel namespace.
    return m_engine->messenger();
}

HWND EngineRegistrar::viewWindowHandle() const {
    return m_engine->viewHandle();
}

int EngineRegistrar::registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
    return m_engine->addWindowProcDelegate(std::move(delegate));
}

void EngineRegistrar::unregisterTopLevelWindowProcDelegate(int id) {
    m_engine->removeWindowProcDelegate(id);
}

void EngineRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
}

}  // namespace vellum
