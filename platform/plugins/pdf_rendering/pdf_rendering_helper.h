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
    std::function<std::unique_ptr<CallTimer>()> makeTimer;  // the time limit of each helper's calls
    size_t helpers = 0;                                     // how many; 0: as many as the machine takes
};

// The standard options: the helper beside the plug-in, kPdfCallTimeLimitMs per call, the machine's
// number of helpers.
PdfHelperOptions defaultPdfHelperOptions();

void registerPdfRenderingPlugin(vellum::PluginRegistrar* registrar, PdfHelperOptions options);

// Where the plug-in looks for its helper program.
QString defaultPdfHelperProgram();
