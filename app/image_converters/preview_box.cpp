#include "image_converters/preview_box.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "frame/window_height_share.h"
#include "ui/focus_ring.h"

namespace morphello {

namespace {
constexpr qreal kRadius = 16;
}

TapTarget::TapTarget(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapTarget::paintEvent(QPaintEvent*) {}

// Space is QAbstractButton's own; Enter presses too, as it does on the other buttons of the page.
void TapTarget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

PreviewBox::PreviewBox(QWidget* content, QWidget* parent)
    : TapTarget(QStringLiteral("Image preview"), parent), m_content(content) {
    setObjectName(QStringLiteral("previewBox"));
    setAccessibleDescription(QStringLiteral("Tap to pick a file"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_content->setParent(this);
    new WindowHeightShare(this, kHeightShare);
}

void PreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, Qt::white);
    ui::paintFocusRingIfShown(painter, this, path);
}

void PreviewBox::resizeEvent(QResizeEvent* event) {
    TapTarget::resizeEvent(event);
    m_content->setGeometry(rect());
}

}  // namespace morphello
