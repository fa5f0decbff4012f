#pragma once

// The X server behind Qt's xcb platform, for what Qt does not offer: window properties that the
// window manager reads or writes.

#include <xcb/xcb.h>

namespace win32 {

// The connection when the application runs on X11, else null.
xcb_connection_t* x11Connection();
// Moves and sizes `window` on the X server, in device pixels (a top-level window's position in root
// coordinates, as a window manager reads a configure request).
void x11PlaceWindow(xcb_connection_t* connection, xcb_window_t window, int x, int y, int width, int height);
// Makes the resize increment of `window`'s WM_NORMAL_HINTS one pixel each way when it is larger;
// true when it changed them.
bool x11UnitResizeIncrement(xcb_connection_t* connection, xcb_window_t window);
// The atom of `name`, interned once per name and connection; XCB_ATOM_NONE when the server gives none.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name);

}  // namespace win32
