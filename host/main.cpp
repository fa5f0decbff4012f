#include <windows.h>

#include <string>
#include <vector>

#include "engine/engine_project.h"
#include "utils.h"
#include "vellum_window.h"

int APIENTRY wWinMain(_In_ HINSTANCE, _In_opt_ HINSTANCE, _In_ wchar_t*, _In_ int) {
    // Started from a console, write there; under a debugger without one, open one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) createAndAttachConsole();

    // For the shell and the system dialogs the plug-ins may open.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    vellum::EngineProject project;
    project.assetsPath = L"data\\vellum_assets";
    project.icuDataPath = L"data\\icudtl.dat";
    project.aotLibraryPath = L"data\\app.so";
    project.entrypointArguments = getCommandLineArguments();

    VellumWindow window(project);
    const Win32Window::Point origin{10, 10};
    const Win32Window::Size size{1280, 720};
    if (!window.create(L"Morphello", origin, size)) return 1;
    window.setQuitOnClose(true);

    MSG message;
    // GetMessageW gives -1 on failure: that ends the loop too instead of spinning on it.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
