#pragma once

#include <QString>

#include "engine/plugin_registrar.h"
#include "plugins/pdf_rendering/pdf_rendering_channel.h"

// The PDF rendering plug-in: the channel of pdf_rendering_channel.h, served by the helper program
// morph-pdf-helper, which is looked for beside the plug-in's own library.
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar);

// The same with another helper program and time limit (tests give a helper that misbehaves).
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar, QString helperProgram, int timeLimitMs);

// Where the plug-in looks for its helper program.
QString defaultPdfHelperProgram();
