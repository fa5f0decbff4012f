#pragma once

#include "engine/plugin_registrar.h"
#include "plugins/pdf_rendering/pdf_rendering_channel.h"

// The PDF rendering plug-in: the channel of pdf_rendering_channel.h, served by the helper program
// morph-pdf-helper, which is looked for beside the plug-in's own library.
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar);
// (pdf_rendering_helper.h: the same with another helper program.)
