#include "ui/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QWidget>

namespace ui {

namespace {
const QColor kRing(0x0B, 0x57, 0xD0);
constexpr qreal kRingWidth = 2.5;

// Qt marks a window when the focus moves in it by the keyboard but leaves the mark after a click:
// a press of the mouse (or a touch) in a window clears it here, and the focused control repaints.
class PointerWatch : public QObject {
public:
    static void ensureInstalled() {
        static PointerWatch* watch = nullptr;
        if (watch || !qApp) return;
        watch = new PointerWatch(qApp);
        qApp->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget* focus = QApplication::focusWidget()) focus->update();
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};
}  // namespace

bool showsFocusRing(const QWidget* widget) {
    PointerWatch::ensureInstalled();
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintFocusRing(QPainter& painter, const QPainterPath& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setClipPath(outline);
    // Stroked on the outline and clipped to it: the ring lies just inside the shape.
    painter.setPen(QPen(kRing, 2 * kRingWidth));
    painter.drawPath(outline);
    QPainterPathStroker inner;
    inner.setWidth(2 * kRingWidth + 2);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(inner.createStroke(outline));
    painter.restore();
}

void paintFocusRingIfShown(QPainter& painter, const QWidget* widget, const QPainterPath& outline) {
    if (showsFocusRing(widget)) paintFocusRing(painter, outline);
}

}  // namespace ui
