#pragma once

// Shared by the plug-in and its clients in the application module: names only, no code.
// The top-level window's title and minimum size. Channel "morphello/window_sizing", standard method
// codec:
//   "setWindowTitle"       text                    -> null
//   "setWindowMinimumSize" [width, height] reals   -> null  (logical pixels, applied on
//                          WM_GETMINMAXINFO scaled by the window's DPI)
// Bad arguments are error replies "bad-arguments".
inline constexpr char kWindowSizingChannel[] = "morphello/window_sizing";
