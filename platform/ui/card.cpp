/*
 * Paints a rounded, filled box with an optional one-pixel border; each setter stores its value and
 * schedules a repaint, except setShadow, which installs or removes a drop-shadow effect.
 */
#include "ui/card.h"

#include <QGraphicsDropShadowEffect>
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
    // setGraphicsEffect deletes any effect already installed, so repeated calls do not pile up
    // shadows.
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

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so the one-pixel border lies fully inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, m_color);
    if (m_border.alpha() > 0) {
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(path);
    }
}

}  // namespace ui
