/*
 * Grabs the effect's source as a pixmap without padding and draws it back through an antialiased
 * rounded-rect clip over the source's bounding rect. save and restore keep the clip and hint off
 * the caller's painter.
 */
#include "ui/rounded_clip.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

RoundedClip::RoundedClip(qreal radius, QObject* parent) : QGraphicsEffect(parent), m_radius(radius) {}

void RoundedClip::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    QPainterPath clip;
    clip.addRoundedRect(sourceBoundingRect(Qt::LogicalCoordinates), m_radius, m_radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(clip);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

}  // namespace ui
