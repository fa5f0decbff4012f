/*
 * An event filter that sets its box to a fraction of the window's height, watching the box for
 * Show and the window for Resize.
 */
#include "frame/window_height_share.h"

#include <cmath>

#include <QEvent>
#include <QWidget>

namespace morphello {

WindowHeightShare::WindowHeightShare(QWidget* box, double share) : QObject(box), m_box(box), m_share(share) {
    box->installEventFilter(this);
}

bool WindowHeightShare::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::Show) {
        // A box moved into another window is followed there, and the old window stops being
        // watched.
        if (m_window != m_box->window()) {
            if (m_window) m_window->removeEventFilter(this);
            m_window = m_box->window();
            m_window->installEventFilter(this);
        }
        follow();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        follow();
    }
    // Never consumes the event, so the box and the window still handle it as usual.
    return false;
}

void WindowHeightShare::follow() {
    // E.g. a 700-pixel window with share 0.35 gives a height of 245.
    m_box->setFixedHeight(int(std::lround(m_window->height() * m_share)));
}

}  // namespace morphello
