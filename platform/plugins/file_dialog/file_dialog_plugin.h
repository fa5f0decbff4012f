#pragma once

#include "engine/plugin_registrar.h"

// Open and save dialogs (QFileDialog), channel "morphello/file_dialog", standard method codec:
//   "openFile" {"extensions": [text], "multiple": bool} -> [path] (empty list when cancelled)
//   "saveFile" {"fileName": text, "extensions": [text]} -> path, or null when cancelled
inline constexpr char kFileDialogChannel[] = "morphello/file_dialog";

void registerFileDialogPlugin(vellum::PluginRegistrar* registrar);
