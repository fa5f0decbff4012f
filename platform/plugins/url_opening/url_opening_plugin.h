#pragma once

#include "engine/plugin_registrar.h"
#include "plugins/url_opening/url_opening_channel.h"

void registerUrlOpeningPlugin(vellum::PluginRegistrar* registrar);
