/*
 * Implements the client functions of engine.h as null-tolerant wrappers over Engine and
 * ViewController. createViewController turns an EngineProject into EngineProperties, starts the
 * engine and builds a view sized from physical to device-independent pixels before attaching it.
 * The other functions forward to the engine or controller when the handle is non-null, and
 * otherwise return null or false or do nothing.
 */
#include "engine/engine.h"

#include <cstdio>
#include <iostream>

#include <QGuiApplication>
#include <QScreen>

#include "engine/view_controller.h"

namespace vellum {

Engine* createEngine(const EngineProperties& properties) {
    return Engine::start(properties).release();
}

void destroyEngine(Engine* engine) {
    delete engine;
}

ViewController* createViewController(int width, int height, const EngineProject& project) {
    // These point into the project's strings; Engine::load copies them into its own, so the
    // pointers only need to last through createEngine.
    std::vector<const char*> argv;
    for (const std::string& argument : project.entrypointArguments) argv.push_back(argument.c_str());
    EngineProperties properties;
    properties.assetsPath = project.assetsPath;
    properties.icuDataPath = project.icuDataPath;
    properties.aotLibraryPath = project.aotLibraryPath;
    properties.entrypoint = project.entrypoint;
    properties.argc = int(argv.size());
    properties.argv = argv.empty() ? nullptr : argv.data();
    properties.option1 = project.option1;
    properties.option2 = project.option2;
    properties.option3 = project.option3;

    // Held in a unique_ptr so the engine is still owned on the early returns below.
    std::unique_ptr<Engine> engine(createEngine(properties));
    if (!engine) {
        std::cerr << "vellum: the view controller has no engine" << std::endl;
        // A controller with neither engine nor view, so the result is never null as the header
        // promises.
        return new ViewController(nullptr, nullptr);
    }
    if (width <= 0 || height <= 0) {
        std::cerr << "vellum: cannot make a view of " << width << " x " << height << " pixels" << std::endl;
        return new ViewController(std::move(engine), nullptr);
    }
    auto* view = new View;
    // Physical pixels in, Qt's device-independent pixels inside.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Example: 1920 x 1080 physical pixels at ratio 1.5 give a 1280 x 720 widget; without a
    // primary screen the ratio is 1.
    view->resize(qRound(width / ratio), qRound(height / ratio));
    // If the module already gave a root, attachView parents it into the view.
    engine->attachView(view);
    return new ViewController(std::move(engine), view);
}

void destroyViewController(ViewController* controller) {
    delete controller;
}

Engine* controllerEngine(ViewController* controller) {
    return controller ? controller->engine() : nullptr;
}

View* controllerView(ViewController* controller) {
    return controller ? controller->view() : nullptr;
}

HWND viewWindowHandle(View* view) {
    return view ? win32::handleFromWidget(view) : nullptr;
}

PluginRegistrar* pluginRegistrar(Engine* engine, const std::string& key) {
    return engine ? engine->registrar(key) : nullptr;
}

BinaryMessenger* engineMessenger(Engine* engine) {
    return engine ? engine->messenger() : nullptr;
}

void setNextFrameCallback(Engine* engine, std::function<void()> callback) {
    if (engine) engine->addNextFrameCallback(std::move(callback));
}

void forceRedraw(ViewController* controller) {
    if (Engine* engine = controllerEngine(controller)) engine->scheduleFrame();
}

bool handleTopLevelWindowProc(ViewController* controller, HWND hwnd, UINT message, WPARAM wparam,
                              LPARAM lparam, LRESULT* result) {
    Engine* engine = controllerEngine(controller);
    if (!engine) return false;
    const auto handled = engine->offerWindowMessage(hwnd, message, wparam, lparam);
    if (!handled) return false;
    // `result` may be null; the message still counts as handled.
    if (result) *result = *handled;
    return true;
}

void reloadSystemFonts(Engine* engine) {
    if (engine) engine->reloadFonts();
}

UINT dpiForMonitor(HMONITOR monitor) {
    const QScreen* screen = win32::screenFromMonitor(monitor);
    // 96 is used when no screen matches the monitor.
    return screen ? win32::dpiForScreen(screen) : 96;
}

void resyncOutputStreams() {
    // Makes the C++ streams write through stdio, so their output shares stdio's buffers and order.
    std::ios::sync_with_stdio(true);
    // Streams that failed while no console was there would stay silent.
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace vellum
