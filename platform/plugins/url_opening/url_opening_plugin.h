/*
 * Declares the entry point that adds the address-opening plug-in to a registrar.
 */
#pragma once

#include "contracts/url_opening.h"
#include "engine/plugin_registrar.h"

void registerUrlOpeningPlugin(vellum::PluginRegistrar* registrar);
