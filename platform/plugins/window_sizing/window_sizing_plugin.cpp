#include "plugins/window_sizing/window_sizing_plugin.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "plugins/support/arguments.h"

using namespace vellum;

namespace {

class WindowSizingPlugin : public Plugin {
public:
    explicit WindowSizingPlugin(PluginRegistrar* registrar)
        : m_registrar(registrar), m_channel(registrar->messenger(), kWindowSizingChannel) {
        m_channel.setMethodCallHandler(
            [this](const MethodCall& call, std::unique_ptr<MethodResult> result) { handle(call, *result); });
        m_delegate = registrar->registerTopLevelWindowProcDelegate(
            [this](HWND hwnd, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
                if (message != WM_GETMINMAXINFO || !m_hasMinimum) return std::nullopt;
                applyMinimum(hwnd, *reinterpret_cast<MINMAXINFO*>(lparam));
                return 0;
            });
    }

    ~WindowSizingPlugin() override { m_registrar->unregisterTopLevelWindowProcDelegate(m_delegate); }

private:
    // The window the view sits in; null while the view has no parent yet.
    HWND topLevelWindow() const {
        HWND view = m_registrar->viewWindowHandle();
        HWND root = view ? GetAncestor(view, GA_ROOT) : nullptr;
        return root == view ? nullptr : root;
    }

    void handle(const MethodCall& call, MethodResult& result) {
        if (call.method == kSetWindowTitleMethod) {
            const auto title = plugins::textArgument(&call.arguments);
            if (!title) return result.error("bad-arguments", "expected the title as text");
            HWND window = topLevelWindow();
            if (!window) return result.error("no-window", "the view is not in a window yet");
            const std::wstring wide = plugins::wideFromQString(*title);
            SetWindowTextW(window, wide.c_str());
            return result.success();
        }
        if (call.method == kSetWindowMinimumSizeMethod) {
            const auto* size = call.arguments.get<EncodableList>();
            const auto width = size && size->size() == 2 ? plugins::realArgument(&(*size)[0]) : std::nullopt;
            const auto height = size && size->size() == 2 ? plugins::realArgument(&(*size)[1]) : std::nullopt;
            if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height) || *width < 0 ||
                *height < 0 || *width > 100000 || *height > 100000) {
                return result.error("bad-arguments", "expected [width, height] as non-negative reals");
            }
            m_hasMinimum = true;
            m_minimumWidth = *width;
            m_minimumHeight = *height;
            // Makes the window ask WM_GETMINMAXINFO again, so the minimum applies at once.
            if (HWND window = topLevelWindow()) {
                SetWindowPos(window, nullptr, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return result.success();
        }
        result.notImplemented();
    }

    // The minimum is kept in logical pixels and scaled by the DPI of the window's monitor each time.
    // It is an outer size, like the window's, and held within the monitor's work area: a minimum that
    // the screen cannot hold would keep the window partly off a small screen (or one at a high scale
    // factor), where it can still be made as small as the screen.
    void applyMinimum(HWND hwnd, MINMAXINFO& info) const {
        const HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
        const double scale = dpiForMonitor(monitor) / 96.0;
        LONG width = LONG(std::ceil(m_minimumWidth * scale));
        LONG height = LONG(std::ceil(m_minimumHeight * scale));
        MONITORINFO screen{};
        screen.cbSize = sizeof screen;
        if (GetMonitorInfoW(monitor, &screen)) {
            width = std::min(width, screen.rcWork.right - screen.rcWork.left);
            height = std::min(height, screen.rcWork.bottom - screen.rcWork.top);
        }
        info.ptMinTrackSize.x = width;
        info.ptMinTrackSize.y = height;
    }

    PluginRegistrar* m_registrar;
    MethodChannel m_channel;
    int m_delegate = 0;
    bool m_hasMinimum = false;
    double m_minimumWidth = 0;
    double m_minimumHeight = 0;
};

}  // namespace

void registerWindowSizingPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<WindowSizingPlugin>(registrar));
}
