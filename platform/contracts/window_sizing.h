#pragma once

// The top-level window's title and minimum size. Standard method codec:
//   "setWindowTitle"       text                    -> null
//   "setWindowMinimumSize" [width, height] reals   -> null  (logical pixels, applied on
//                          WM_GETMINMAXINFO scaled by the window's DPI)
// Bad arguments are error replies "bad-arguments".
inline constexpr char kWindowSizingChannel[] = "morphello/window_sizing";
inline constexpr char kSetWindowTitleMethod[] = "setWindowTitle";
inline constexpr char kSetWindowMinimumSizeMethod[] = "setWindowMinimumSize";
