/*
 * Drives the view controller end to end: each test builds an EngineProject that points at a module
 * library, creates a controller, spins the event loop until frames are presented and then inspects
 * the widgets the module put in the view. The Started helper owns one controller and counts the
 * one-shot frame callback it arms at creation; tests reach its view and root through the view's
 * native window handle. Modules come from TEST_MODULE_PATH, whose first entry-point argument picks
 * what main does, and EMPTY_MODULE_PATH, and each test hands its controller to
 * destroyViewController when done.
 */
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

#include "engine/codec/method_codec.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "messenger_app_host.h"

using namespace vellum;

namespace {

// Copies each char into one wchar_t by value; the paths used here are plain ASCII, so they come
// through unchanged.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Assets and ICU data are given as relative paths with backslashes; resolveProjectPath, tested at
// the end, resolves such paths against the program's folder and turns the backslashes into
// slashes. Only the module path and the arguments vary between tests.
EngineProject projectFor(const std::string& modulePath, std::vector<std::string> arguments = {}) {
    EngineProject project;
    project.assetsPath = L"data\\vellum_assets";
    project.icuDataPath = L"data\\icudtl.dat";
    project.aotLibraryPath = wide(modulePath);
    project.entrypointArguments = std::move(arguments);
    return project;
}

// A started controller whose first frame is awaited with a counting callback.
struct Started {
    // The callback is armed and a redraw forced before any event loop turn, so the very first
    // presented frame is counted. When the module fails to load there is no engine, nothing is
    // armed and framesSeen stays 0. The lambda captures this, so the object must stay where it was
    // built while frames can still arrive.
    explicit Started(const EngineProject& project) : controller(createViewController(640, 480, project)) {
        if (Engine* engine = controllerEngine(controller)) {
            setNextFrameCallback(engine, [this] { ++framesSeen; });
            forceRedraw(controller);
        }
    }
    ~Started() { destroyViewController(controller); }

    // Maps the view's native window handle back to its QWidget; this is null when the controller
    // has no view.
    QWidget* view() const { return win32::widgetFromHandle(viewWindowHandle(controllerView(controller))); }
    // The root is taken as the first direct child widget of the view, whatever its name, which is
    // how the startup error frame is found as well.
    QWidget* root() const {
        QWidget* v = view();
        return v ? v->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    // Owned by this object and destroyed in ~Started.
    ViewController* controller;
    // Counts calls of the one-shot callback; the tests expect it to stop at 1.
    int framesSeen = 0;
};

}  // namespace

// A load failure still yields a controller object, with a null engine and view, and it must still
// be destroyed. Capturing stderr around the creation call alone is enough because the message is
// already written when createViewController returns.
TEST(ViewController, aMissingModuleMeansNoEngineAndALine) {
    testing::internal::CaptureStderr();
    ViewController* controller = createViewController(640, 480, projectFor("/nonexistent/data/app.so"));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(controllerEngine(controller), nullptr);
    EXPECT_EQ(controllerView(controller), nullptr);
    EXPECT_NE(errors.find("cannot load the application module /nonexistent/data/app.so"), std::string::npos)
        << errors;
    destroyViewController(controller);
}

TEST(ViewController, aLibraryWithoutTheEntryPointsIsRefused) {
    testing::internal::CaptureStderr();
    ViewController* controller = createViewController(640, 480, projectFor(EMPTY_MODULE_PATH));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(controllerEngine(controller), nullptr);
    EXPECT_NE(errors.find("lacks its entry points"), std::string::npos) << errors;
    destroyViewController(controller);
}

TEST(ViewController, theModuleRunsRegistrantThenMainAndItsRootFillsTheView) {
    Started started(projectFor(TEST_MODULE_PATH, {"show"}));
    ASSERT_NE(controllerEngine(started.controller), nullptr);
    ASSERT_TRUE(spinUntil([&] { return started.framesSeen > 0; }));
    QWidget* root = started.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "testRoot");
    EXPECT_EQ(root->property("registrantRuns").toInt(), 1);  // the registrant ran before main
    EXPECT_EQ(root->geometry(), started.view()->rect());

    // A hidden view gets no resize events: the next frame lays the root out again.
    started.view()->resize(500, 300);
    // A fresh callback is needed because the one armed by Started was used up by the first frame.
    bool presented = false;
    setNextFrameCallback(controllerEngine(started.controller), [&] { presented = true; });
    forceRedraw(started.controller);
    ASSERT_TRUE(spinUntil([&] { return presented; }));
    EXPECT_EQ(root->geometry(), QRect(0, 0, 500, 300));

    // Once the view is shown, a resize reaches the root at once, without waiting for a frame.
    started.view()->show();
    started.view()->resize(320, 200);
    EXPECT_EQ(root->geometry(), QRect(0, 0, 320, 200));
}

TEST(ViewController, nextFrameCallbacksRunOnceAfterThePresentedFrame) {
    Started started(projectFor(TEST_MODULE_PATH, {"show"}));
    EXPECT_EQ(started.framesSeen, 0);  // nothing runs inside createViewController
    ASSERT_TRUE(spinUntil([&] { return started.framesSeen > 0; }));
    // The window is still hidden: the frame was rendered offscreen.
    EXPECT_FALSE(started.view()->isVisible());

    // Redraws forced while no callback is armed must not fire one later: the first callback has
    // already run, and laterFrames is armed only after these two.
    forceRedraw(started.controller);
    forceRedraw(started.controller);
    int laterFrames = 0;
    setNextFrameCallback(controllerEngine(started.controller), [&] { ++laterFrames; });
    ASSERT_TRUE(spinUntil([&] { return laterFrames > 0; }));
    forceRedraw(started.controller);
    // A predicate that never holds turns spinUntil into a plain wait, which gives late or repeated
    // callbacks the chance to show up.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(started.framesSeen, 1);
    EXPECT_EQ(laterFrames, 1);
}

// In this mode main returns without calling runApp; a forced redraw and a wait still present
// nothing, so the armed callback never runs.
TEST(ViewController, noFrameIsPresentedWithoutARoot) {
    Started started(projectFor(TEST_MODULE_PATH, {"no-root"}));
    ASSERT_NE(controllerEngine(started.controller), nullptr);
    forceRedraw(started.controller);
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(started.framesSeen, 0);
}

TEST(ViewController, aFailedMainPresentsTheErrorFrameAndWritesTheError) {
    // Capture starts before creation and ends only after the spin, because main throws after its
    // timer suspension, inside the event loop.
    testing::internal::CaptureStderr();
    Started started(projectFor(TEST_MODULE_PATH, {"throw"}));
    const bool presented = spinUntil([&] { return started.framesSeen > 0; });
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(presented);
    EXPECT_NE(errors.find("The application could not start: store is broken"), std::string::npos) << errors;
    QWidget* root = started.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "startupErrorFrame");
    auto* title = root->findChild<QLabel*>("startupErrorTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "The application could not start.");
}

TEST(ViewController, aChannelWithoutHandlerGetsTheEmptyReplyAndTheApplicationStarts) {
    Started started(projectFor(TEST_MODULE_PATH, {"silent-channel"}));
    Engine* engine = controllerEngine(started.controller);
    ASSERT_NE(engine, nullptr);
    std::optional<int64_t> replySize;
    MethodChannel report(engineMessenger(engine), "test/report");
    // The handler is set after creation but before the spin, which is in time because main does
    // not start inside createViewController.
    report.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (const auto* size = call.arguments.get<int32_t>()) replySize = *size;
        result->success();
    });
    ASSERT_TRUE(spinUntil([&] { return started.framesSeen > 0 && replySize.has_value(); }));
    // A channel nobody handles answers with zero bytes, and main goes on to show its root.
    EXPECT_EQ(*replySize, 0);
    EXPECT_EQ(started.root()->objectName(), "testRoot");
}

TEST(ViewController, windowMessagesGoToTheDelegatesInOrderUntilOneHandlesThem) {
    Started started(projectFor(TEST_MODULE_PATH, {"show"}));
    Engine* engine = controllerEngine(started.controller);
    std::vector<std::string> seen;
    PluginRegistrar* first = pluginRegistrar(engine, "FirstPlugin");
    PluginRegistrar* second = pluginRegistrar(engine, "SecondPlugin");
    EXPECT_EQ(pluginRegistrar(engine, "FirstPlugin"), first);
    // The returned id is what unregisterTopLevelWindowProcDelegate takes to remove this delegate
    // later.
    const int passing =
        first->registerTopLevelWindowProcDelegate([&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
            seen.push_back("first");
            return std::nullopt;
        });
    second->registerTopLevelWindowProcDelegate(
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            seen.push_back("second");
            if (message == WM_GETMINMAXINFO) return 7;
            return std::nullopt;
        });

    // For WM_GETMINMAXINFO the first delegate passes and the second answers 7, so the call reports
    // the message handled with result 7 and both delegates ran in registration order.
    LRESULT result = 0;
    EXPECT_TRUE(handleTopLevelWindowProc(started.controller, nullptr, WM_GETMINMAXINFO, 0, 0, &result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));

    seen.clear();
    // No delegate answers WM_SIZE, so the call returns false after asking each one.
    EXPECT_FALSE(handleTopLevelWindowProc(started.controller, nullptr, WM_SIZE, 0, 0, &result));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));

    first->unregisterTopLevelWindowProcDelegate(passing);
    seen.clear();
    handleTopLevelWindowProc(started.controller, nullptr, WM_SIZE, 0, 0, &result);
    EXPECT_EQ(seen, (std::vector<std::string>{"second"}));
}

// Uses a bare controller rather than Started so that the destruction under test is the only one; a
// QPointer turns null when its widget is deleted.
TEST(ViewController, destroyingTheControllerTakesTheViewAndTheRootWithIt) {
    ViewController* controller = createViewController(640, 480, projectFor(TEST_MODULE_PATH, {"show"}));
    int frames = 0;
    setNextFrameCallback(controllerEngine(controller), [&] { ++frames; });
    ASSERT_TRUE(spinUntil([&] { return frames > 0; }));
    QPointer<QWidget> view = win32::widgetFromHandle(viewWindowHandle(controllerView(controller)));
    QPointer<QWidget> root = view->findChild<QWidget*>("testRoot");
    ASSERT_TRUE(view && root);
    destroyViewController(controller);
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(root.isNull());
}

// The first two paths are relative and land under the program's folder; the third is absolute, so
// only its backslash changes.
TEST(EngineProject, relativePathsResolveAgainstTheProgramsFolder) {
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(resolveProjectPath(L"data\\app.so"), folder + "/data/app.so");
    EXPECT_EQ(resolveProjectPath(L"data/vellum_assets"), folder + "/data/vellum_assets");
    EXPECT_EQ(resolveProjectPath(L"/opt/morph/data\\app.so"), "/opt/morph/data/app.so");
}
