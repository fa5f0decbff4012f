// The frame that the window manager draws around a top-level window. On Windows a window's rectangle
// includes its frame; here the window manager adds it around the client area, and says how wide it is.
#include <cstdlib>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "win32/window_system.h"
#include "win32/x11.h"

namespace win32 {
namespace {

const char* const frameExtentsProperty = "_NET_FRAME_EXTENTS";

// _NET_FRAME_EXTENTS: left, right, top and bottom, in device pixels; none while the window manager
// has not framed the window (or never does).
QMargins x11FrameExtents(xcb_connection_t* connection, const QWidget* widget) {
    const xcb_atom_t property = x11Atom(connection, frameExtentsProperty);
    if (property == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(widget->internalWinId()),
                                                property, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr);
    QMargins extents;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        extents = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }
    free(reply);
    return extents;
}

// Follows the window manager's changes of _NET_FRAME_EXTENTS, and Qt's of WM_NORMAL_HINTS, on the
// windows of the layer.
class FrameExtentsFilter : public QAbstractNativeEventFilter {
public:
    explicit FrameExtentsFilter(xcb_atom_t frameProperty) : m_frameProperty(frameProperty) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        const bool frame = notify->atom == m_frameProperty;
        if (!frame && notify->atom != XCB_ATOM_WM_NORMAL_HINTS) return false;
        // After Qt has handled the event: a window procedure may destroy windows.
        const xcb_window_t id = notify->window;
        QMetaObject::invokeMethod(
            qApp,
            [id, frame] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (widget->internalWinId() != WId(id)) continue;
                    if (WindowRecord* record = findRecord(handleOf(widget)))
                        frame ? followFrameChange(*record) : followSizeHints(*record);
                }
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    xcb_atom_t m_frameProperty;
};

}  // namespace

WindowFrame windowManagerFrame(const QWidget* widget) {
    if (!widget->isWindow() || !widget->internalWinId()) return {};
    const qreal ratio = ratioOf(widget);
    if (xcb_connection_t* connection = x11Connection()) {
        const QMargins physical = x11FrameExtents(connection, widget);
        return {QMargins(qRound(physical.left() / ratio), qRound(physical.top() / ratio),
                         qRound(physical.right() / ratio), qRound(physical.bottom() / ratio)),
                physical};
    }
    const QWindow* window = widget->windowHandle();
    const QMargins logical = window ? window->frameMargins() : QMargins();
    // Physical offsets are truncated, as physical positions are.
    return {logical, QMargins(int(logical.left() * ratio), int(logical.top() * ratio),
                              int(logical.right() * ratio), int(logical.bottom() * ratio))};
}

void watchFrames() {
    static bool started = false;
    if (started || !qApp) return;
    started = true;
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;  // elsewhere the frame is known once the window exists
    const xcb_atom_t property = x11Atom(connection, frameExtentsProperty);
    if (property != XCB_ATOM_NONE) qApp->installNativeEventFilter(new FrameExtentsFilter(property));
}

}  // namespace win32
