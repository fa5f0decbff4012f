/*
 * Declares the PluginRegistrar the engine keeps per key in its registrar map: its calls go to the
 * engine, and the plug-ins added to it live as long as the registrar.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/plugin_registrar.h"

namespace vellum {

class Engine;

class EngineRegistrar : public PluginRegistrar {
public:
    EngineRegistrar(Engine* engine, std::string key);
    ~EngineRegistrar() override;

    const std::string& key() const override { return m_key; }
    BinaryMessenger* messenger() override;
    HWND viewWindowHandle() const override;
    int registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) override;
    void unregisterTopLevelWindowProcDelegate(int id) override;
    void addPlugin(std::unique_ptr<Plugin> plugin) override;

private:
    // Not owned; the engine owns this registrar through its registrar map.
    Engine* m_engine;
    std::string m_key;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

}  // namespace vellum
