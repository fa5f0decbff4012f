/*
 * Defines a QAbstractButton that paints its own rounded fill, border and focus ring behind its
 * child widgets. pressOnEnter turns Enter and Return into clicks. Children are made
 * mouse-transparent as they are added, so presses land on the button.
 */
#include "ui/tap_button.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/focus_ring.h"

namespace ui {

namespace {
bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
}  // namespace

bool pressOnEnter(QAbstractButton* button, QKeyEvent* event) {
    // Auto-repeat is ignored, so a held key presses once. A disabled button leaves the event
    // unaccepted so the caller passes it on.
    if (!isEnterKey(event) || event->isAutoRepeat() || !button->isEnabled()) return false;
    event->accept();
    button->animateClick();
    return true;
}

TapButton::TapButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapButton::setFill(const QColor& color) {
    m_fill = color;
    update();
}

void TapButton::setBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void TapButton::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

QSize TapButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(24, 24);
}

QSize TapButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void TapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by 1 so the 1 px border stays inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
    if (m_fill.alpha() > 0) painter.fillPath(path, m_fill);
    if (m_border.alpha() > 0) {
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(path);
    }
    paintFocusRingIfShown(painter, this, path);
}

void TapButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

void TapButton::keyReleaseEvent(QKeyEvent* event) {
    // Releases of Enter and Return are accepted, so they end here instead of going to the base
    // class.
    if (isEnterKey(event))
        event->accept();
    else
        QAbstractButton::keyReleaseEvent(event);
}

void TapButton::childEvent(QChildEvent* event) {
    QAbstractButton::childEvent(event);
    // The attribute also covers each child's own descendants.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace ui
