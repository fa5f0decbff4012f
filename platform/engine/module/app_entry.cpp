#include "engine/module/app_entry.h"

#include <iostream>

#include "engine/module/bindings.h"

namespace vellum::client {

namespace {

// Detached: nobody awaits it; it ends start-up through the host when main throws.
QCoro::Task<> runMain(AppHost* host, AppMain main) {
    try {
        co_await main();
    } catch (const std::exception& error) {
        host->reportStartupError(error.what());
    } catch (...) {
        host->reportStartupError("unknown error");
    }
}

}  // namespace

void runRegistrant(AppHost* host, AppRegistrant registrant) {
    setAppHost(host);
    try {
        registrant();
    } catch (const std::exception& error) {
        std::cerr << "plug-in registrant failed: " << error.what() << std::endl;
    }
}

void startMain(AppHost* host, AppMain main) {
    setAppHost(host);
    runMain(host, main);
}

}  // namespace vellum::client
