/*
 * Runs an application module inside Qt. start calls load, which checks the application, opens the
 * module, looks up its two entry points, and creates the messenger and host and registers the
 * fonts; runModule is posted to the event loop and calls the registrant and then main, and the
 * module hands over its root through the host's runApp. The root is put into the view once both
 * exist, and eventFilter turns view resizes into layoutRoot. scheduleFrame folds requests into one
 * posted present, which repaints or renders offscreen and then runs the next-frame callbacks.
 */
#include "engine/engine_instance.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QImage>
#include <QTimer>

#include "engine/engine_app_host.h"
#include "engine/engine_registrar.h"
#include "engine/startup_error_frame.h"

namespace vellum {

namespace {

void reportFailure(const std::string& message) {
    std::cerr << "vellum: " << message << std::endl;
}

// The start-up benchmark reads this line: the wall-clock time of the first presented frame.
void reportFirstFrameTime() {
    // Prints only when this environment variable is set.
    if (!std::getenv("MORPH_FRAME_TIMING")) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::cerr << "vellum: first frame presented at "
              << std::chrono::duration_cast<std::chrono::microseconds>(now).count() << " us" << std::endl;
}

}  // namespace

std::unique_ptr<Engine> Engine::start(const EngineProperties& properties) {
    std::unique_ptr<Engine> engine(new Engine);
    // On failure the unique_ptr destroys the half-built engine.
    if (!engine->load(properties)) return nullptr;
    // With the engine as context object, Qt drops the call if the engine is deleted first; running
    // later also lets the caller attach a view before main runs.
    QTimer::singleShot(0, engine.get(), [engine = engine.get()] { engine->runModule(); });
    return engine;
}

bool Engine::load(const EngineProperties& properties) {
    // Checked as QApplication, not only QGuiApplication, because the root and the view are
    // widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        reportFailure("the engine needs a QApplication");
        return false;
    }
    if (!properties.entrypoint.empty() && properties.entrypoint != "main") {
        reportFailure("unknown entry point " + properties.entrypoint + ": only main is offered");
        return false;
    }
    m_assetsPath = resolveProjectPath(properties.assetsPath);
    m_modulePath = resolveProjectPath(properties.aotLibraryPath);
    // The ICU data path is accepted and not required: Qt carries its own ICU.
    for (int i = 0; i < properties.argc && properties.argv; ++i) m_arguments.emplace_back(properties.argv[i]);

    // RTLD_NOW resolves all of the module's symbols now, so unresolved ones fail here and not
    // later; RTLD_LOCAL keeps its symbols out of global lookup.
    m_module = dlopen(m_modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        const char* reason = dlerror();
        reportFailure("cannot load the application module " + m_modulePath + ": " +
                      (reason ? reason : "unknown"));
        return false;
    }
    m_registrant = reinterpret_cast<VellumAppRegistrantFn>(dlsym(m_module, VELLUM_APP_REGISTRANT_SYMBOL));
    m_main = reinterpret_cast<VellumAppMainFn>(dlsym(m_module, VELLUM_APP_MAIN_SYMBOL));
    if (!m_registrant || !m_main) {
        reportFailure("the application module " + m_modulePath + " lacks its entry points " +
                      VELLUM_APP_REGISTRANT_SYMBOL + " and " + VELLUM_APP_MAIN_SYMBOL);
        // Closed because nothing from it has been used yet.
        dlclose(m_module);
        m_module = nullptr;
        return false;
    }
    m_messenger = std::make_unique<EngineMessenger>();
    // The destructor does not delete the host; it detaches it, so the module's pointer stays
    // usable.
    m_host = new EngineAppHost(this);
    registerFonts();
    return true;
}

Engine::~Engine() {
    // The module's widgets go first, while everything they may call still works.
    delete m_root.data();
    if (m_host) m_host->detach();
    m_registrars.clear();
    m_delegates.clear();
    m_messenger.reset();
    // The module stays loaded: objects it registered with Qt (types, statics, pending coroutine frames)
    // may outlive this engine, and unmapping their code would leave them pointing at nothing.
}

void Engine::runModule() {
    // Exceptions from the module are caught here so they do not unwind into Qt's event loop; an
    // error frame replaces the root.
    try {
        m_registrant(m_host);
        m_main(m_host);
    } catch (const std::exception& error) {
        showStartupError(error.what());
    } catch (...) {
        showStartupError("unknown error");
    }
}

PluginRegistrar* Engine::registrar(const std::string& key) {
    // The slot is created empty on first use, so the same key always gives the same registrar.
    auto& slot = m_registrars[key];
    if (!slot) slot = std::make_unique<EngineRegistrar>(this, key);
    return slot.get();
}

void Engine::attachView(QWidget* view) {
    // The old view stops reporting resizes here.
    if (m_view) m_view->removeEventFilter(this);
    m_view = view;
    view->installEventFilter(this);
    if (m_root) {
        m_root->setParent(view);
        m_root->show();
        // Focus given to the view is forwarded to the root.
        view->setFocusProxy(m_root);
    }
    layoutRoot();
}

HWND Engine::viewHandle() const {
    return m_view ? win32::handleFromWidget(m_view) : nullptr;
}

bool Engine::eventFilter(QObject* watched, QEvent* event) {
    // Returns the base result, false, so the view still gets the event.
    if (watched == m_view && event->type() == QEvent::Resize) layoutRoot();
    return QObject::eventFilter(watched, event);
}

void Engine::setRoot(QWidget* root) {
    // Guards against deleting the root that is being set again.
    if (m_root == root) return;
    delete m_root.data();
    m_root = root;
    if (!root) return;
    if (m_view) {
        root->setParent(m_view);
        root->show();
        m_view->setFocusProxy(root);
    }
    layoutRoot();
    scheduleFrame();
}

void Engine::showStartupError(const std::string& message) {
    std::cerr << "The application could not start: " << message << std::endl;
    setRoot(new StartupErrorFrame(QString::fromStdString(message)));
}

void Engine::layoutRoot() {
    if (m_root && m_view) m_root->setGeometry(m_view->rect());
}

void Engine::scheduleFrame() {
    // Several requests before the timer fires give a single present.
    if (m_framePending) return;
    m_framePending = true;
    QTimer::singleShot(0, this, [this] { present(); });
}

void Engine::addNextFrameCallback(std::function<void()> callback) {
    if (callback) m_nextFrameCallbacks.push_back(std::move(callback));
}

void Engine::present() {
    // Cleared first, so a scheduleFrame during present posts another frame.
    m_framePending = false;
    if (!m_root || !m_view) return;
    layoutRoot();
    if (m_view->isVisible()) {
        m_view->repaint();
    } else {
        // Hidden (before the host shows its window): render offscreen, so the first frame exists
        // before the window appears.
        const qreal ratio = m_view->devicePixelRatioF();
        // Example: an 800 x 600 root at ratio 1.25 gives a 1000 x 750 image.
        QImage frame((QSizeF(m_root->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        if (!frame.isNull()) {
            frame.setDevicePixelRatio(ratio);
            frame.fill(Qt::transparent);
            m_root->render(&frame);
        }
    }
    // The first frame counts even when it was rendered offscreen.
    if (++m_presentedFrames == 1) reportFirstFrameTime();
    // Callbacks added while these run wait for the next frame.
    std::vector<std::function<void()>> callbacks = std::move(m_nextFrameCallbacks);
    // The moved-from vector's state is unspecified, so it is cleared before callbacks can add new
    // ones.
    m_nextFrameCallbacks.clear();
    for (auto& callback : callbacks) callback();
}

int Engine::addWindowProcDelegate(PluginRegistrar::WindowProcDelegate delegate) {
    // Ids only ever increase, so a removed id is not handed out again.
    const int id = m_nextDelegateId++;
    m_delegates.emplace(id, std::move(delegate));
    return id;
}

void Engine::removeWindowProcDelegate(int id) {
    m_delegates.erase(id);
}

std::optional<LRESULT> Engine::offerWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // A copy: a delegate may add or remove delegates while it runs.
    const auto delegates = m_delegates;
    for (const auto& [id, delegate] : delegates) {
        // The first delegate that returns a value ends the search; later ones are not asked.
        if (auto result = delegate(hwnd, message, wparam, lparam)) return result;
    }
    return std::nullopt;
}

void Engine::registerFonts() {
    const QDir fonts(QString::fromStdString(m_assetsPath) + "/fonts");
    // Only files, sorted by name, so fonts are registered in a fixed order.
    for (const QString& name : fonts.entryList({"*.ttf", "*.otf"}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
        // A failed font is reported and the others are still registered.
        if (id < 0) {
            reportFailure("cannot register the font " + fonts.filePath(name).toStdString());
        } else {
            m_fontIds.push_back(id);
        }
    }
}

void Engine::reloadFonts() {
    // The earlier registrations are removed so the same fonts are not added twice.
    for (int id : m_fontIds) QFontDatabase::removeApplicationFont(id);
    m_fontIds.clear();
    registerFonts();
    if (!m_root) return;
    // Widgets resolve their fonts and metrics again on this event.
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(m_root, &change);
    // sendEvent reaches one object only, so each descendant widget is sent the event too.
    for (QWidget* widget : m_root->findChildren<QWidget*>()) QCoreApplication::sendEvent(widget, &change);
    m_root->updateGeometry();
    m_root->update();
    scheduleFrame();
}

}  // namespace vellum
