#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "engine/engine.h"
#include "engine/engine_messenger.h"

namespace vellum {

class EngineAppHost;
class EngineRegistrar;

// The running engine: the loaded application module, its root widget inside the view, the frames,
// the messenger and the plug-ins' registrars. UI thread only.
class Engine : public QObject {
public:
    // Loads the module; null (and a line on standard error) when it cannot be loaded. The module's
    // registrant and main run from the event loop right after, so that the caller finishes setting
    // up (plug-ins, the view's parent) first.
    static std::unique_ptr<Engine> start(const EngineProperties& properties);
    ~Engine() override;

    EngineMessenger* messenger() { return m_messenger.get(); }
    PluginRegistrar* registrar(const std::string& key);
    const std::string& assetsPath() const { return m_assetsPath; }
    const std::vector<std::string>& arguments() const { return m_arguments; }

    // The widget the module's root fills; set by the view controller.
    void attachView(QWidget* view);
    QWidget* view() const { return m_view; }
    HWND viewHandle() const;

    void setRoot(QWidget* root);
    void showStartupError(const std::string& message);
    void scheduleFrame();
    void addNextFrameCallback(std::function<void()> callback);
    // Frames presented so far.
    int presentedFrames() const { return m_presentedFrames; }
    // Keeps the root filling the view.
    void layoutRoot();

    int addWindowProcDelegate(PluginRegistrar::WindowProcDelegate delegate);
    void removeWindowProcDelegate(int id);
    std::optional<LRESULT> offerWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    void reloadFonts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Engine() = default;
    bool load(const EngineProperties& properties);
    void runModule();
    void present();
    void registerFonts();

    std::string m_assetsPath;
    std::string m_modulePath;
    std::vector<std::string> m_arguments;
    void* m_module = nullptr;
    VellumAppRegistrantFn m_registrant = nullptr;
    VellumAppMainFn m_main = nullptr;

    std::unique_ptr<EngineMessenger> m_messenger;
    EngineAppHost* m_host = nullptr;  // never freed: the module may keep its pointer past the engine
    std::map<std::string, std::unique_ptr<EngineRegistrar>> m_registrars;
    std::map<int, PluginRegistrar::WindowProcDelegate> m_delegates;
    int m_nextDelegateId = 1;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_root;
    bool m_framePending = false;
    int m_presentedFrames = 0;
    std::vector<std::function<void()>> m_nextFrameCallbacks;
    std::vector<int> m_fontIds;
};

}  // namespace vellum
