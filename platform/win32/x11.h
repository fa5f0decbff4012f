#pragma once

// The X server behind Qt's xcb platform, for what Qt does not offer: window properties that the
// window manager reads or writes.

#include <xcb/xcb.h>

namespace win32 {

// The connection when the application runs on X11, else null.
xcb_connection_t* x11Connection();
// The atom of `name`, interned once per name and connection; XCB_ATOM_NONE when the server gives none.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name);

}  // namespace win32
