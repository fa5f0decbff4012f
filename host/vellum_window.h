#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/engine_project.h"
#include "engine/method_channel.h"
#include "win32_window.h"

// The program's main window: hosts the UI engine's view, registers the plug-ins, opens the review
// channel, and shows itself when the engine has presented its first frame. Every message of the
// window is offered to the engine first. Main thread only.
class VellumWindow : public Win32Window {
public:
    explicit VellumWindow(const vellum::EngineProject& project);
    ~VellumWindow() override;

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    // Creates the view controller (and with it the engine); false when it has no engine or no view.
    bool onCreate() override;
    // Releases the view controller, its view and its engine.
    void onDestroy() override;

private:
    struct ViewControllerDeleter {
        void operator()(vellum::ViewController* controller) const;
    };

    vellum::EngineProject m_project;
    std::unique_ptr<vellum::ViewController, ViewControllerDeleter> m_viewController;
    std::unique_ptr<vellum::MethodChannel> m_reviewChannel;
};
