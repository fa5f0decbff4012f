/*
 * Places its one child by hand on each resize, centred and capped at a width, with no layout; the
 * size hints pass the child's through, with the width capped.
 */
#include "frame/max_width_box.h"

#include <algorithm>

#include <QResizeEvent>

namespace morphello {

MaxWidthBox::MaxWidthBox(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth) {
    m_child->setParent(this);
}

QSize MaxWidthBox::sizeHint() const {
    const QSize hint = m_child->sizeHint();
    return {std::min(hint.width(), m_maxWidth), hint.height()};
}

QSize MaxWidthBox::minimumSizeHint() const {
    return m_child->minimumSizeHint();
}

void MaxWidthBox::resizeEvent(QResizeEvent* event) {
    const int width = std::min(event->size().width(), m_maxWidth);
    // E.g. a box 1400 wide with a cap of 1180 puts the child at x 110, 1180 wide.
    m_child->setGeometry((event->size().width() - width) / 2, 0, width, event->size().height());
}

}  // namespace morphello
