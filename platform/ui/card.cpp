#include "ui/card.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

Card::Card(QWidget* parent) : QWidget(parent) {
    setObjectName("card");
}

void Card::setColor(const QColor& color) {
    m_color = color;
    update();
}

void Card::setBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void Card::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void Card::setShadow(bool shadow) {
    m_shadow = shadow;
    if (shadow) {
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setBlurRadius(16);
        effect->setOffset(0, 3);
        effect->setColor(QColor(0, 0, 0, 28));
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void Card::setTappable(bool tappable) {
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, m_color);
    if (m_border.alpha() > 0) {
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(path);
    }
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (!m_tappable || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tappable || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint())) emit tapped();
}

}  // namespace ui
