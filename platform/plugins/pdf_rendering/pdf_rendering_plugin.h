#pragma once

#include "contracts/pdf_rendering.h"
#include "engine/plugin_registrar.h"

// The PDF rendering plug-in: the channel of contracts/pdf_rendering.h, served by the helper program
// morph-pdf-helper, which is looked for beside the plug-in's own library.
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar);
// (pdf_rendering_helper.h: the same with another helper program.)
