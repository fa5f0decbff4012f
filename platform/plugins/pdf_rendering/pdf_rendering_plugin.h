#pragma once

#include "engine/plugin_registrar.h"
#include "plugins/pdf_rendering/pdf_rendering_channel.h"

void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar);
