/*
 * Implements the preview box's painting, keyboard handling and sizing. The constructor reparents
 * the given content into the box and attaches a WindowHeightShare at the 0.4 share. paintEvent
 * fills a white rounded rectangle and has the focus-ring helper draw around the same path.
 * resizeEvent stretches the content over the whole box after every size change.
 */
#include "image_converters/preview_box.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "frame/window_height_share.h"
#include "ui/focus_ring.h"
#include "ui/tap_button.h"

namespace morphello {

PreviewBox::PreviewBox(QWidget* content, QWidget* parent) : QAbstractButton(parent), m_content(content) {
    setAccessibleName(QStringLiteral("Image preview"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("previewBox"));
    setAccessibleDescription(QStringLiteral("Tap to pick a file"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reparenting makes the content a child drawn above the white fill painted by paintEvent.
    m_content->setParent(this);
    new WindowHeightShare(this, kHeightShare);
}

void PreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, Qt::white);
    ui::paintFocusRingIfShown(painter, this, path);
}

void PreviewBox::keyPressEvent(QKeyEvent* event) {
    // When ui::pressOnEnter reports that it took the key, the base handler is skipped. Every other
    // key, Space included, goes to QAbstractButton.
    if (!ui::pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

void PreviewBox::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // Runs after the base handler so the content always matches the box's new rectangle.
    m_content->setGeometry(rect());
}

}  // namespace morphello
