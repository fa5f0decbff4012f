#include "state/modal_barrier.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

namespace state::detail {

namespace {
// Room kept free around a dialog, and the most of the height a sheet may take.
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
constexpr double kSheetMaxHeight = 9.0 / 16.0;
constexpr int kSheetMaxWidth = 640;
}  // namespace

ModalBarrier::ModalBarrier(QWidget* content, Placement placement, QColor color,
                           std::function<void()> onBarrierTap)
    : m_content(content), m_placement(placement), m_color(color), m_onBarrierTap(std::move(onBarrierTap)) {
    setObjectName("modalBarrier");
    setAttribute(Qt::WA_NoSystemBackground);
    m_content->setParent(this);
    m_content->show();
}

QRect ModalBarrier::contentRect() const {
    const QSize hint =
        m_content->sizeHint().expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    const int maxWidth = std::min(m_content->maximumWidth(), m_placement == Placement::Centre
                                                                 ? width() - 2 * kDialogInsetX
                                                                 : std::min(width(), kSheetMaxWidth));
    const int w = m_placement == Placement::Centre ? std::clamp(hint.width(), 0, std::max(0, maxWidth))
                                                   : std::max(0, maxWidth);
    int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : hint.height();
    const int maxHeight = m_placement == Placement::Centre ? height() - 2 * kDialogInsetY
                                                           : static_cast<int>(height() * kSheetMaxHeight);
    h = std::clamp(h, 0, std::max(0, std::min(maxHeight, m_content->maximumHeight())));
    if (m_placement == Placement::Centre) return QRect((width() - w) / 2, (height() - h) / 2, w, h);
    return QRect((width() - w) / 2, height() - h, w, h);
}

void ModalBarrier::setBarrierOpacity(qreal opacity) {
    m_opacity = opacity;
    update();
}

void ModalBarrier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = m_color;
    color.setAlphaF(color.alphaF() * m_opacity);
    painter.fillRect(rect(), color);
}

void ModalBarrier::resizeEvent(QResizeEvent*) {
    m_content->setGeometry(contentRect());
}

void ModalBarrier::mousePressEvent(QMouseEvent* event) {
    // Presses that the content leaves unhandled bubble up here too; only the barrier counts.
    event->accept();
    if (!m_content->geometry().contains(event->position().toPoint()) && m_onBarrierTap) m_onBarrierTap();
}

}  // namespace state::detail
