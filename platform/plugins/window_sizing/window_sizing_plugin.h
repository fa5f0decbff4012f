#pragma once

#include "engine/plugin_registrar.h"

// The top-level window's title and minimum size. Channel "morphello/window_sizing", standard method
// codec:
//   "setWindowTitle"       text                    -> null
//   "setWindowMinimumSize" [width, height] reals   -> null  (logical pixels, applied on
//                          WM_GETMINMAXINFO scaled by the window's DPI)
// Bad arguments are error replies "bad-arguments".
inline constexpr char kWindowSizingChannel[] = "morphello/window_sizing";

void registerWindowSizingPlugin(vellum::PluginRegistrar* registrar);
