/*
 * The barrier of a modal route: it takes the content as its child, places it on each resize,
 * paints its colour scaled by an opacity, and counts only presses outside the content as barrier
 * taps. Tab handling walks the window's focus chain from the content and keeps the focus cycling
 * among the content's own enabled, visible Tab stops.
 */
#include "state/modal_barrier.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace state::detail {

namespace {
// Room kept free around a dialog, and the most of the height a sheet may take.
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
constexpr double kSheetMaxHeight = 9.0 / 16.0;
constexpr int kSheetMaxWidth = 640;

// The widgets inside `content` that Tab stops at, in the window's focus order.
QList<QWidget*> tabStops(QWidget* content) {
    QList<QWidget*> stops;
    // The walk starts after `content` and stops on coming back to it or at a null; widgets outside
    // `content` are skipped and repeats dropped.
    for (QWidget* w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain()) {
        if (!content->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(content) &&
            !stops.contains(w))
            stops.append(w);
    }
    return stops;
}
}  // namespace

void focusFirstTabStop(QWidget* content) {
    const QWidget* focus = QApplication::focusWidget();
    // When the focus is already inside the content nothing changes; with no Tab stops the focus is
    // left where it is.
    if (focus && content->isAncestorOf(focus)) return;
    const QList<QWidget*> stops = tabStops(content);
    if (!stops.isEmpty()) stops.first()->setFocus(Qt::TabFocusReason);
}

ModalBarrier::ModalBarrier(QWidget* content, Placement placement, QColor color,
                           std::function<void()> onBarrierTap)
    : m_content(content), m_placement(placement), m_color(color), m_onBarrierTap(std::move(onBarrierTap)) {
    setObjectName("modalBarrier");
    setAttribute(Qt::WA_NoSystemBackground);
    m_content->setParent(this);
    m_content->show();
}

QRect ModalBarrier::contentRect() const {
    // Example: a centred dialog in an 800x600 barrier with hint 500x900 gets maxWidth 720, w 500,
    // maxHeight 552, so h 552 and the rect (150, 24, 500, 552).
    const QSize hint =
        m_content->sizeHint().expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    const int maxWidth = std::min(m_content->maximumWidth(), m_placement == Placement::Centre
                                                                 ? width() - 2 * kDialogInsetX
                                                                 : std::min(width(), kSheetMaxWidth));
    // A sheet always takes the full capped width, the least of the barrier width, 640 and the
    // content's maximum width, whatever its hint.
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
    // The opacity multiplies the colour's own alpha, so 0.5 on an alpha of 0.6 paints at 0.3.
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

bool ModalBarrier::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = tabStops(m_content);
    if (stops.isEmpty()) return true;  // nothing to go to, and nothing outside either
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // Example: with 3 stops and the focus on index 0, Tab goes to 1 and Shift+Tab to (0 + 2) % 3 =
    // 2; focus outside the stops goes to the first or last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Returning true in every case tells Qt the move was handled, so Tab never takes the focus out
    // of the content.
    return true;
}

}  // namespace state::detail
