#pragma once

#include <QCoro/QCoroTask>

#include "engine/app_abi.h"

// Defines the module's two exported entry points in one line:
//     VELLUM_APP_ENTRY(registerPlugins, appMain)
// where `registerPlugins` is `void()` and `appMain` is `QCoro::Task<>()`. Both run on the UI thread.
// An exception that ends the registrant is written to standard error; one that ends main (at once or
// after a suspension) ends start-up through AppHost::reportStartupError.
namespace vellum::client {

using AppRegistrant = void (*)();
using AppMain = QCoro::Task<> (*)();

void runRegistrant(AppHost* host, AppRegistrant registrant);
void startMain(AppHost* host, AppMain main);

}  // namespace vellum::client

#define VELLUM_APP_ENTRY(registrant, appMain)                                                       \
    extern "C" __attribute__((visibility("default"))) void vellum_app_register_plugins(             \
        vellum::AppHost* host) {                                                                    \
        vellum::client::runRegistrant(host, registrant);                                            \
    }                                                                                               \
    extern "C" __attribute__((visibility("default"))) void vellum_app_main(vellum::AppHost* host) { \
        vellum::client::startMain(host, appMain);                                                   \
    }
