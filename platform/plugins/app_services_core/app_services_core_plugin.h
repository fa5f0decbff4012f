#pragma once

#include "engine/plugin_registrar.h"

// The application-services core, compiled into the program. Channel "morphello/app_services_core",
// standard method codec: "initializeCore" -> list of configured apps (always empty: no app is
// configured), "initializeApp" {"name": text} -> error "not-configured".
inline constexpr char kAppServicesCoreChannel[] = "morphello/app_services_core";

void registerAppServicesCorePlugin(vellum::PluginRegistrar* registrar);
