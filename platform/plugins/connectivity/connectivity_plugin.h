#pragma once

#include "engine/plugin_registrar.h"
#include "plugins/connectivity/connectivity_channel.h"

void registerConnectivityPlugin(vellum::PluginRegistrar* registrar);
