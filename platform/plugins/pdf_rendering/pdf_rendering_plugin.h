#pragma once

#include "contracts/pdf_rendering.h"
#include "engine/plugin_registrar.h"

void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar);
