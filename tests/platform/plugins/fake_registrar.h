#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/plugin_registrar.h"
#include "messenger_app_host.h"

// A registrar over a MessengerAppHost: plug-ins register on its messenger and the test talks to them
// as the module would (with the module-side clients, after client::setAppHost(&host)).
class FakeRegistrar : public vellum::PluginRegistrar {
public:
    explicit FakeRegistrar(MessengerAppHost& host, HWND view = nullptr) : m_host(host), m_view(view) {}
    ~FakeRegistrar() override;

    const std::string& key() const override { return m_key; }
    vellum::BinaryMessenger* messenger() override { return &m_host.messenger(); }
    HWND viewWindowHandle() const override { return m_view; }
    int registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) override;
    void unregisterTopLevelWindowProcDelegate(int id) override;
    void addPlugin(std::unique_ptr<vellum::Plugin> plugin) override {
        m_plugins.push_back(std::move(plugin));
    }

    void setView(HWND view) { m_view = view; }
    // What the engine's handleTopLevelWindowProc does with these delegates.
    std::optional<LRESULT> offer(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    MessengerAppHost& m_host;
    HWND m_view;
    std::string m_key = "TestPlugin";
    std::map<int, WindowProcDelegate> m_delegates;
    int m_nextId = 1;
    std::vector<std::unique_ptr<vellum::Plugin>> m_plugins;
};
