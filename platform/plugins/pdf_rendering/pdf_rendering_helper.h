#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "engine/plugin_registrar.h"

class CallTimer;

// How the PDF rendering plug-in runs its helper (tests give a helper that misbehaves, and a time
// limit that runs out when they say). Kept apart from pdf_rendering_plugin.h, which the program
// includes and which must stay free of Qt.
struct PdfHelperOptions {
    QString program;                                        // the helper program
    std::function<std::unique_ptr<CallTimer>()> makeTimer;  // the time limit of each call
};

// The standard options: the helper beside the plug-in, kPdfCallTimeLimitMs per call.
PdfHelperOptions defaultPdfHelperOptions();

void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar, PdfHelperOptions options);

// Where the plug-in looks for its helper program.
QString defaultPdfHelperProgram();
