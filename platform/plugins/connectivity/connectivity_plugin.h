/*
 * Declares the entry point that registers the connectivity plug-in.
 */
#pragma once

#include "contracts/connectivity.h"
#include "engine/plugin_registrar.h"

void registerConnectivityPlugin(vellum::PluginRegistrar* registrar);
