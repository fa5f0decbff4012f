#pragma once

#include "engine/plugin_registrar.h"

// Permission queries. A desktop program here holds every permission it can ask for, so channel
// "morphello/permissions" answers "checkPermission" and "requestPermission" {"permission": text} with
// "granted".
inline constexpr char kPermissionsChannel[] = "morphello/permissions";

void registerPermissionsPlugin(vellum::PluginRegistrar* registrar);
