/*
 * Reaches the X server behind Qt's xcb platform for window work that Qt does not expose.
 * x11Connection yields the connection, or null when there is no application or it is not running
 * on X11, and the other functions take that connection. x11PlaceWindow and x11UnitResizeIncrement
 * send their requests and flush right away. x11Atom keeps a process-wide cache keyed by connection
 * and name, and stores only atoms the server actually returned.
 */
#include "win32/x11.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <QGuiApplication>

namespace win32 {

xcb_connection_t* x11Connection() {
    // qApp is null before the application object exists, and nativeInterface gives null on any
    // platform other than xcb.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void x11PlaceWindow(xcb_connection_t* connection, xcb_window_t window, int x, int y, int width, int height) {
    // Positions travel as 32-bit values that the server reads as signed.
    const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
    xcb_configure_window(
        connection, window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
        values);
    // Flushing sends the request now instead of leaving it in xcb's output buffer.
    xcb_flush(connection);
}

bool x11UnitResizeIncrement(xcb_connection_t* connection, xcb_window_t window) {
    // WM_SIZE_HINTS: 18 32-bit values; the flags first, the width and height increments at 9 and 10.
    constexpr uint32_t resizeIncrementFlag = 1u << 6;
    constexpr uint32_t count = 18;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, count),
        nullptr);
    bool changed = false;
    // The property must be 32-bit and exactly 18 values (72 bytes) long; any other shape is left
    // alone, and the function returns false.
    if (reply && reply->format == 32 && uint32_t(xcb_get_property_value_length(reply)) == count * 4) {
        uint32_t hints[count];
        std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
        // Increments of 8 and 16 both become 1. Increments of 1 and 1, or a clear flag bit, change
        // nothing.
        if ((hints[0] & resizeIncrementFlag) && (hints[9] > 1 || hints[10] > 1)) {
            hints[9] = hints[10] = 1;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, count, hints);
            xcb_flush(connection);
            changed = true;
        }
    }
    // The reply may be null here; free accepts that.
    free(reply);
    return changed;
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name) {
    static std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> known;
    const auto key = std::make_pair(connection, std::string(name));
    if (auto it = known.find(key); it != known.end()) return it->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    // A failed lookup is not cached, so a later call asks the server again.
    if (atom != XCB_ATOM_NONE) known.emplace(key, atom);
    return atom;
}

}  // namespace win32
