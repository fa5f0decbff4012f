#include "vellum_window.h"

#include "contracts/review.h"
#include "register_plugins.h"
#include "review_channel.h"

void VellumWindow::ViewControllerDeleter::operator()(vellum::ViewController* controller) const {
    vellum::destroyViewController(controller);
}

VellumWindow::VellumWindow(const vellum::EngineProject& project) : m_project(project) {}

// The members go in reverse order: the review channel, the view controller (if still there), then the
// project; ~Win32Window follows.
VellumWindow::~VellumWindow() = default;

bool VellumWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;

    const RECT frame = getClientArea();
    m_viewController.reset(
        vellum::createViewController(frame.right - frame.left, frame.bottom - frame.top, m_project));
    vellum::Engine* engine = vellum::controllerEngine(m_viewController.get());
    vellum::View* view = vellum::controllerView(m_viewController.get());
    if (!engine || !view) return false;

    registerPlugins(engine);
    m_reviewChannel =
        std::make_unique<vellum::MethodChannel>(vellum::engineMessenger(engine), kReviewChannel);
    m_reviewChannel->setMethodCallHandler(handleReviewCall);

    setChildContent(vellum::viewWindowHandle(view));

    // Created hidden: the window appears with the engine's first frame.
    vellum::setNextFrameCallback(engine, [this] { show(); });
    vellum::forceRedraw(m_viewController.get());
    return true;
}

void VellumWindow::onDestroy() {
    // The channel stays until the window object goes, but its handler must leave the messenger while
    // the engine that owns it still exists: a channel with a handler removes it when destroyed.
    if (m_reviewChannel && m_viewController) m_reviewChannel->setMethodCallHandler(nullptr);
    // reset() clears the field before it destroys the controller.
    m_viewController.reset();
    Win32Window::onDestroy();
}

LRESULT VellumWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (m_viewController) {
        LRESULT result = 0;
        if (vellum::handleTopLevelWindowProc(m_viewController.get(), window, message, wparam, lparam,
                                             &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_viewController)
        vellum::reloadSystemFonts(vellum::controllerEngine(m_viewController.get()));
    return Win32Window::handleMessage(window, message, wparam, lparam);
}
