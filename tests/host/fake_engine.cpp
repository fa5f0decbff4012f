/*
 * Implements the engine's client functions and a method channel for the host tests. Each request
 * appends a text entry to the single EngineLog returned by fake::log(), and the log's switches
 * (failEngine, failView, handledMessages, onCreateController) decide the outcomes.
 * createViewController builds a ViewController whose engine and view exist only when not failed,
 * and destroyViewController clears engineAlive and view before deleting it. setNextFrameCallback
 * parks a callback that presentFrame later runs once. Tests call reset() between cases because the
 * log lives for the whole binary; reset clears the log but not the registrar list.
 */
#include "fake_engine.h"

#include <algorithm>
#include <memory>

#include <QScreen>
#include <QWidget>

#include "engine/engine.h"
#include "engine/method_channel.h"

namespace fake {

// A function-local static, so the log is built on first use and every caller in every test sees
// the same object.
EngineLog& log() {
    static EngineLog entries;
    return entries;
}

void reset() {
    // Assigning a fresh EngineLog drops calls, switches, callbacks and the view pointer at once;
    // registrars made by pluginRegistrar stay alive.
    log() = EngineLog{};
}

void presentFrame() {
    // The callback is moved out and the slot nulled before it runs, so a callback that sets the
    // next frame's callback through setNextFrameCallback keeps it instead of having it wiped; with
    // nothing pending, nothing happens.
    auto callback = std::move(log().nextFrame);
    log().nextFrame = nullptr;
    if (callback) callback();
}

int indexOf(const std::string& call) {
    const auto& calls = log().calls;
    const auto it = std::find(calls.begin(), calls.end(), call);
    // Exact string match; e.g. with calls {"create 640x360", "destroy"}, indexOf("destroy") is 1
    // and indexOf("redraw") is -1.
    return it == calls.end() ? -1 : int(it - calls.begin());
}

}  // namespace fake

namespace vellum {

// Empty types: the tests only look at whether the controller's engine and view pointers are null.
class Engine {};
class View {};
class ViewController {
public:
    std::unique_ptr<Engine> engine;
    std::unique_ptr<View> view;
    std::unique_ptr<QWidget> widget;
};

namespace {

// Accepts and drops every message and handler, so no reply is ever sent.
class FakeMessenger : public BinaryMessenger {
public:
    void send(const std::string&, std::vector<uint8_t>, Reply) override {}
    void setMessageHandler(const std::string&, MessageHandler) override {}
};

// Keeps the key it was made with, so the plug-in entries below can record which registrar they
// were given; window procedure delegates and plug-ins are ignored.
class FakeRegistrar : public PluginRegistrar {
public:
    explicit FakeRegistrar(std::string key) : m_key(std::move(key)) {}
    const std::string& key() const override { return m_key; }
    BinaryMessenger* messenger() override { return &m_messenger; }
    HWND viewWindowHandle() const override { return nullptr; }
    int registerTopLevelWindowProcDelegate(WindowProcDelegate) override { return 0; }
    void unregisterTopLevelWindowProcDelegate(int) override {}
    void addPlugin(std::unique_ptr<Plugin>) override {}

private:
    std::string m_key;
    FakeMessenger m_messenger;
};

// One messenger serves every engine, and registrars pile up across tests so each returned pointer
// stays valid.
FakeMessenger messenger;
std::vector<std::unique_ptr<FakeRegistrar>> registrars;

}  // namespace

// Records the size first, e.g. "create 636x356", then runs onCreateController before any
// controller exists; failEngine and failView each leave their part null, yet the controller itself
// is still returned.
ViewController* createViewController(int width, int height, const EngineProject&) {
    fake::log().calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
    if (fake::log().onCreateController) fake::log().onCreateController();
    auto* controller = new ViewController;
    if (!fake::log().failEngine) {
        controller->engine = std::make_unique<Engine>();
        fake::log().engineAlive = true;
    }
    if (!fake::log().failView) {
        controller->view = std::make_unique<View>();
        controller->widget = std::make_unique<QWidget>();
        // Strong focus lets the host give the view keyboard focus, which the window tests check.
        controller->widget->setFocusPolicy(Qt::StrongFocus);
        fake::log().view = controller->widget.get();
    }
    return controller;
}

// A null controller is ignored and logs nothing.
void destroyViewController(ViewController* controller) {
    if (!controller) return;
    fake::log().calls.push_back("destroy");
    fake::log().engineAlive = false;
    fake::log().view = nullptr;
    delete controller;
}

Engine* controllerEngine(ViewController* controller) {
    return controller ? controller->engine.get() : nullptr;
}

View* controllerView(ViewController* controller) {
    return controller ? controller->view.get() : nullptr;
}

HWND viewWindowHandle(View*) {
    // Ignores its argument and answers with the handle of the most recently created view widget,
    // or of null after destroy.
    return win32::handleFromWidget(fake::log().view);
}

PluginRegistrar* pluginRegistrar(Engine*, const std::string& key) {
    fake::log().calls.push_back("registrar " + key);
    // Each call makes a new registrar, even for a key already seen.
    registrars.push_back(std::make_unique<FakeRegistrar>(key));
    return registrars.back().get();
}

BinaryMessenger* engineMessenger(Engine*) {
    return &messenger;
}

// A second call replaces any callback that presentFrame has not yet run.
void setNextFrameCallback(Engine*, std::function<void()> callback) {
    fake::log().calls.push_back("frame callback");
    fake::log().nextFrame = std::move(callback);
}

void forceRedraw(ViewController*) {
    fake::log().calls.push_back("redraw");
}

bool handleTopLevelWindowProc(ViewController*, HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    fake::log().offered.push_back(message);
    // Every message is logged in offered first; only those in handledMessages are claimed, and
    // only then is *result written.
    if (!fake::log().handledMessages.count(message)) return false;
    *result = fake::log().handledResult;
    return true;
}

void reloadSystemFonts(Engine*) {
    fake::log().calls.push_back("reload fonts");
}

// The engine's own rule: 96 x the device pixel ratio of the monitor's screen.
UINT dpiForMonitor(HMONITOR monitor) {
    const QScreen* screen = win32::screenFromMonitor(monitor);
    return screen ? win32::dpiForScreen(screen) : 96;
}

void resyncOutputStreams() {}

// Logs the name on construction and a fixed entry on destruction, so tests can place the channel's
// lifetime relative to "destroy".
MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name)) {
    fake::log().calls.push_back("channel " + m_name);
}

MethodChannel::~MethodChannel() {
    fake::log().calls.push_back("channel closed");
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    // A null handler logs a removal, which lets tests see that the handler was cleared before the
    // controller went.
    fake::log().calls.push_back(handler ? "handler " + m_name : "handler removed " + m_name);
    m_hasHandler = bool(handler);
}

// Drops the call and never invokes the reply handler.
void MethodChannel::invokeMethod(const std::string&, const EncodableValue&, ReplyHandler) {}

}  // namespace vellum

// The plug-ins' registration entries: each records that it ran, with the key of the registrar it got.
#define FAKE_PLUGIN_ENTRY(function)                                                                          \
    void function(vellum::PluginRegistrar* registrar) {                                                      \
        fake::log().calls.push_back(std::string(#function "(") + (registrar ? registrar->key() : "") + ")"); \
    }
// Each expansion defines a global registration function; a null registrar records empty
// parentheses.
FAKE_PLUGIN_ENTRY(registerConnectivityPlugin)
FAKE_PLUGIN_ENTRY(registerFileDialogPlugin)
FAKE_PLUGIN_ENTRY(registerAppServicesCorePlugin)
FAKE_PLUGIN_ENTRY(registerPdfRenderingPlugin)
FAKE_PLUGIN_ENTRY(registerPermissionsPlugin)
FAKE_PLUGIN_ENTRY(registerUrlOpeningPlugin)
FAKE_PLUGIN_ENTRY(registerWindowSizingPlugin)
