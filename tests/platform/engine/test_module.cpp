// A tiny application module for the engine's tests. What its main does is chosen by the first
// entry-point argument:
//   "show"            runApp with a label named "testRoot"
//   "throw"           main fails after a suspension with "store is broken"
//   "no-root"         main ends without a root
//   "silent-channel"  sends on a channel nobody handles, reports the reply's size on "test/report"
//                     (a method call "replySize" with an int), then shows the label
#include <QLabel>
#include <QTimer>

#include <QCoro/QCoroTimer>
#include <stdexcept>

#include "engine/module/app_entry.h"
#include "engine/module/bindings.h"
#include "engine/module/method_channel.h"
#include "engine/module/reply_awaitable.h"

namespace {

int g_registrantRuns = 0;

void registerTestPlugins() {
    ++g_registrantRuns;
}

std::string mode() {
    const auto arguments = vellum::client::appHost()->entrypointArguments();
    return arguments.empty() ? "show" : arguments.front();
}

void showRoot() {
    auto* root = new QLabel("test module");
    root->setObjectName("testRoot");
    root->setProperty("registrantRuns", g_registrantRuns);
    vellum::client::runApp(root);
}

QCoro::Task<> testMain() {
    vellum::client::ensureInitialized();
    const std::string what = mode();
    if (what == "throw") {
        QTimer timer;
        timer.start(1);
        co_await timer;
        throw std::runtime_error("store is broken");
    }
    if (what == "no-root") co_return;
    if (what == "silent-channel") {
        vellum::client::ReplyAwaitable reply;
        vellum::client::appHost()->send("test/nobody", {1, 2, 3}, reply.callback());
        const std::vector<uint8_t> bytes = co_await reply;
        const vellum::client::MethodChannel report("test/report");
        std::string method = "replySize";
        vellum::EncodableValue size = int32_t(bytes.size());
        report.invokeMethod(std::move(method), std::move(size));
    }
    showRoot();
}

}  // namespace

VELLUM_APP_ENTRY(registerTestPlugins, testMain)
