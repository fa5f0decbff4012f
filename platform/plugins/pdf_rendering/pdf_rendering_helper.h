#pragma once

#include <QString>

#include "engine/plugin_registrar.h"

// The PDF rendering plug-in with another helper program and time limit (tests give a helper that
// misbehaves). Kept apart from pdf_rendering_plugin.h, which the program includes and which must stay
// free of Qt.
void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar, QString helperProgram, int timeLimitMs);

// Where the plug-in looks for its helper program.
QString defaultPdfHelperProgram();
