#pragma once

#include <QString>

#include "contracts/pdf_rendering.h"
#include "engine/plugin_registrar.h"

// The PDF rendering plug-in: the channel of contracts/pdf_rendering.h, served by the helper program
// morph-pdf-helper, which is looked for beside the plug-in's own library.
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar);

// The same with another helper program and time limit (tests give a helper that misbehaves).
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar, QString helperProgram, int timeLimitMs);

// Where the plug-in looks for its helper program.
QString defaultPdfHelperProgram();
