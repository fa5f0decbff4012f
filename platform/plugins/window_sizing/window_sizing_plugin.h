/*
 * Declares the entry point that adds the window-sizing plug-in to a registrar.
 */
#pragma once

#include "contracts/window_sizing.h"
#include "engine/plugin_registrar.h"

void registerWindowSizingPlugin(vellum::PluginRegistrar* registrar);
