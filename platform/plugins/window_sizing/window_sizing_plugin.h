#pragma once

#include "engine/plugin_registrar.h"
#include "plugins/window_sizing/window_sizing_channel.h"

void registerWindowSizingPlugin(vellum::PluginRegistrar* registrar);
