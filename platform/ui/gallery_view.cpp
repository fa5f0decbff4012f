/*
 * Shows one page at a time as a rounded card, with the two neighbouring pages placed one view
 * width to either side, so a drag or a settle animation slides them in. Pictures live in
 * `m_images` and the boxes asked for in `m_requested`. `requestNear` fills both for the current
 * page ±1, and `settle` trims them after each page change. `m_offset` carries the horizontal
 * slide, and `m_scale` and `m_pan` carry the zoom of the current page only. Every input ends in
 * either `setScale` or `goToPage` (with `settle` applying the result), or in a direct change to
 * the pan that `clampPan` then bounds.
 */
#include "ui/gallery_view.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace ui {

namespace {
constexpr double kMaxZoomOfCover = 4.0;
constexpr double kCardRadius = 16;
constexpr double kEdgeResistance = 0.3;  // how far a drag past the first or last page follows
constexpr double kPageTurnFraction = 0.2;
constexpr int kSettleMs = 250;
constexpr double kWheelStep = 1.15;        // per notch
constexpr double kKeyZoomStep = 1.25;      // per press of + or -
constexpr double kKeyPanFraction = 0.125;  // of the card, per arrow press on a zoomed picture

// Each outline grows by `i` on every side and sits 2 px lower. The translucent fills stack, so the
// shadow is darkest near the card, where up to six layers overlap, and fades outwards.
void drawCardShadow(QPainter& painter, const QRectF& card) {
    // A soft shadow: a few widening, fading rounded outlines under the card.
    for (int i = 1; i <= 6; ++i) {
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kCardRadius + i, kCardRadius + i);
        painter.fillPath(path, QColor(0, 0, 0, 6));
    }
}
}  // namespace

GalleryView::GalleryView(int count, PictureRequest request, int initialIndex, QWidget* parent)
    : QWidget(parent),
      m_count(std::max(0, count)),
      m_request(std::move(request)),
      m_current(std::clamp(initialIndex, 0, std::max(0, m_count - 1))) {
    setObjectName("gallery");
    setFocusPolicy(Qt::StrongFocus);
    m_settle.setDuration(kSettleMs);
    m_settle.setEasingCurve(QEasingCurve::OutCubic);
    // The animation drives only the slide offset; the page itself changes in `settle` when it
    // finishes.
    connect(&m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = v.toDouble();
        update();
    });
    connect(&m_settle, &QAbstractAnimation::finished, this, [this] { settle(m_settleTarget); });
}

void GalleryView::setBackground(const QColor& color) {
    m_background = color;
    update();
}

void GalleryView::setPageInsets(const QMargins& insets) {
    m_insets = insets;
    resetZoom();
}

QRectF GalleryView::cardRect() const {
    return QRectF(rect()).marginsRemoved(m_insets.toMarginsF());
}

const QImage& GalleryView::image(int index) const {
    static const QImage none;
    auto it = m_images.find(index);
    return it == m_images.end() ? none : it->second;
}

void GalleryView::setPicture(int index, QImage picture) {
    // Pictures for pages more than one away from the current page are dropped here, for example a
    // late answer to a request made before the page changed.
    if (index < 0 || index >= m_count || std::abs(index - m_current) > 1) return;
    const QSizeF before = loadedSize(index);
    // A replacement keeps the first picture's logical width. For example, a first picture of
    // 400x300 replaced by one of 1200x900 gets a ratio of 3, so the zoom limits stay the same.
    if (!before.isEmpty() && !picture.isNull()) picture.setDevicePixelRatio(picture.width() / before.width());
    m_images[index] = std::move(picture);
    // The first picture of the current page sets its opening scale.
    if (index == m_current && before.isEmpty()) resetZoom();
    update();
}

void GalleryView::resetPages(int count) {
    m_count = std::max(0, count);
    m_current = std::clamp(m_current, 0, std::max(0, m_count - 1));
    // Every outstanding request is released before both maps are cleared, so the owner can drop
    // its pending work.
    for (const auto& [index, box] : m_requested) emit pictureReleased(index);
    m_images.clear();
    m_requested.clear();
    resetZoom();
    requestNear();
}

void GalleryView::request(int index, QSize box) {
    // An empty box, for example when the insets leave no room for the card, asks for nothing and
    // records nothing.
    if (!m_request || box.isEmpty()) return;
    // The box is recorded before the callback, so a `setPicture` made from inside it already finds
    // the request.
    m_requested[index] = box;
    m_request(index, box);
}

void GalleryView::requestNear() {
    if (m_count == 0 || !isVisible()) return;
    const QSize card = (cardRect().size() * devicePixelRatioF()).toSize();
    for (int index = std::max(0, m_current - 1); index <= std::min(m_count - 1, m_current + 1); ++index) {
        QSize box = card;
        if (index == m_current) {
            // Zoomed in, the current page shows more of its pixels than the card holds.
            const QSizeF shown = loadedSize(index) * m_scale * devicePixelRatioF();
            // With no picture loaded yet, `shown` is empty and the box stays the card's size.
            box = box.expandedTo(shown.toSize());
        }
        const auto asked = m_requested.find(index);
        // A page is asked for again only when its box has outgrown the last one by more than 10%.
        // With 1000x800 asked, a need of 1050 wide asks nothing, and 1150 asks again.
        if (asked == m_requested.end() || box.width() > asked->second.width() * 1.1 ||
            box.height() > asked->second.height() * 1.1) {
            request(index, box);
        }
    }
}

QSizeF GalleryView::loadedSize(int index) const {
    auto it = m_images.find(index);
    if (it == m_images.end() || it->second.isNull()) return {};
    return QSizeF(it->second.size()) / it->second.devicePixelRatioF();
}

double GalleryView::minimumScale() const {
    const QSizeF natural = loadedSize(m_current);
    const QRectF card = cardRect();
    if (natural.isEmpty() || card.isEmpty()) return 1.0;
    // Contain: for a 400x300 card and an 800x400 picture, min(0.5, 0.75) = 0.5. With no picture,
    // the scale is 1.
    return std::min(card.width() / natural.width(), card.height() / natural.height());
}

double GalleryView::maximumScale() const {
    const QSizeF natural = loadedSize(m_current);
    const QRectF card = cardRect();
    if (natural.isEmpty() || card.isEmpty()) return 1.0;
    // For the same example, 4 x max(0.5, 0.75) = 3.0.
    return kMaxZoomOfCover * std::max(card.width() / natural.width(), card.height() / natural.height());
}

void GalleryView::setScale(double scale, std::optional<QPointF> focus) {
    if (m_count == 0) return;
    const double next = std::clamp(scale, minimumScale(), maximumScale());
    const QPointF centre = cardRect().center();
    // Keep the picture point under `focus` where it is.
    const QPointF anchor = focus.value_or(centre) - centre;
    // The point at (anchor - pan) from the picture's centre grows by next/m_scale. For a scale
    // from 1 to 2 with focus 100 px right of centre and no pan, the pan becomes -100, and that
    // point stays 100 px right of centre.
    m_pan = anchor - (anchor - m_pan) * (next / m_scale);
    m_scale = next;
    clampPan();
    requestNear();
    update();
}

void GalleryView::goToPage(int index, bool animated) {
    if (m_count == 0) return;
    const int target = std::clamp(index, 0, m_count - 1);
    // Stopping emits no `finished` signal, so a slide towards an earlier target is dropped. The
    // new slide starts from wherever the offset is now.
    m_settle.stop();
    if (!animated || !isVisible()) {
        settle(target);
        return;
    }
    m_settleTarget = target;
    m_settle.setStartValue(m_offset);
    // Moving forward ends at -width, where the next page's shift in `paintEvent` becomes 0.
    m_settle.setEndValue(double(m_current - target) * width());
    m_settle.start();
}

void GalleryView::settle(int target) {
    m_offset = 0;
    if (target != m_current) {
        m_current = target;
        // The new page was held as a neighbour, so its picture is usually here already and sets
        // the contained scale at once.
        resetZoom();
        dropFarImages();
        requestNear();
        emit pageChanged(m_current);
    }
    update();
}

void GalleryView::dropFarImages() {
    const auto far = [this](const auto& entry) { return std::abs(entry.first - m_current) > 1; };
    // The far-image test uses the new `m_current`, so the page just left stays as a neighbour.
    std::erase_if(m_images, far);
    for (auto it = m_requested.begin(); it != m_requested.end();) {
        if (!far(*it)) {
            ++it;
            continue;
        }
        const int index = it->first;
        it = m_requested.erase(it);
        emit pictureReleased(index);
    }
}

void GalleryView::resetZoom() {
    m_pan = QPointF();
    // With no picture for the current page, this is 1. `setPicture` calls this again when the
    // first picture arrives.
    m_scale = minimumScale();
    update();
}

void GalleryView::clampPan() {
    // A picture larger than the card may move until its edge meets the card's; a smaller one stays centred.
    const QSizeF shown = loadedSize(m_current) * m_scale;
    const QRectF card = cardRect();
    // For a picture shown 600 wide on a 400 wide card, the pan may move 100 px either way.
    const double freeX = std::max(0.0, (shown.width() - card.width()) / 2);
    const double freeY = std::max(0.0, (shown.height() - card.height()) / 2);
    m_pan = QPointF(std::clamp(m_pan.x(), -freeX, freeX), std::clamp(m_pan.y(), -freeY, freeY));
}

void GalleryView::resizeEvent(QResizeEvent*) {
    // A new size changes the card and so both zoom limits, so any zoom is discarded.
    resetZoom();
    requestNear();
}

void GalleryView::showEvent(QShowEvent*) {
    requestNear();
}

void GalleryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), m_background);
    if (m_count == 0) return;
    const int first = std::max(0, m_current - 1), last = std::min(m_count - 1, m_current + 1);
    for (int index = first; index <= last; ++index) {
        const double shift = (index - m_current) * width() + m_offset;
        // A page whose shift is a whole width or more lies fully outside the view.
        if (std::abs(shift) >= width()) continue;
        const QRectF card = cardRect().translated(shift, 0);
        drawCardShadow(painter, card);
        QPainterPath path;
        path.addRoundedRect(card, kCardRadius, kCardRadius);
        painter.fillPath(path, Qt::white);
        const QImage& picture = image(index);
        if (picture.isNull()) continue;
        const QSizeF natural = QSizeF(picture.size()) / picture.devicePixelRatioF();
        // Neighbours are always drawn contained and centred; only the current page uses the zoom
        // and pan.
        const double scale = index == m_current
                                 ? m_scale
                                 : std::min(card.width() / natural.width(), card.height() / natural.height());
        const QPointF pan = index == m_current ? m_pan : QPointF();
        const QSizeF shown = natural * scale;
        const QRectF target(card.center() + pan - QPointF(shown.width() / 2, shown.height() / 2), shown);
        painter.save();
        painter.setClipPath(path);
        painter.drawImage(target, picture);
        painter.restore();
    }
}

void GalleryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_settle.stop();
    m_lastPos = event->position();
    // Zoomed past the contained scale, a drag pans the picture; otherwise it pages.
    m_panning = m_scale > minimumScale() * 1.0001;
    m_dragging = !m_panning;
}

void GalleryView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF delta = event->position() - m_lastPos;
    m_lastPos = event->position();
    if (m_panning) {
        m_pan += delta;
        clampPan();
    } else if (m_dragging) {
        // With 0.3, a 10 px move past the first or last page slides the pages only 3 px.
        const bool pastEnd = (m_current == 0 && m_offset + delta.x() > 0) ||
                             (m_current == m_count - 1 && m_offset + delta.x() < 0);
        m_offset += pastEnd ? delta.x() * kEdgeResistance : delta.x();
    }
    update();
}

void GalleryView::mouseReleaseEvent(QMouseEvent*) {
    if (m_dragging) {
        int target = m_current;
        // With a width of 500, a release past 100 px to either side turns the page.
        if (m_offset < -width() * kPageTurnFraction) target = m_current + 1;
        if (m_offset > width() * kPageTurnFraction) target = m_current - 1;
        // If no page turns, the end value is 0 and the pages slide back into place.
        target = std::clamp(target, 0, std::max(0, m_count - 1));  // past an end: back it bounces
        m_settleTarget = target;
        m_settle.stop();
        m_settle.setStartValue(m_offset);
        m_settle.setEndValue(double(m_current - target) * width());
        m_settle.start();
    }
    m_dragging = m_panning = false;
}

void GalleryView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Toggles between the contained scale and the covering one, about the click.
    const QSizeF natural = loadedSize(m_current);
    if (natural.isEmpty()) return;
    const QRectF card = cardRect();
    const double cover = std::max(card.width() / natural.width(), card.height() / natural.height());
    const bool zoomed = m_scale > minimumScale() * 1.0001;
    // A picture that already fits the card's shape has a covering scale equal to the contained
    // one, so twice the contained scale is used instead.
    setScale(zoomed ? minimumScale() : std::max(cover, minimumScale() * 2), event->position());
}

void GalleryView::wheelEvent(QWheelEvent* event) {
    // 120 units make one notch, so one notch up multiplies the scale by 1.15 and one down divides
    // it. Finer trackpad deltas give fractional steps.
    const double notches = event->angleDelta().y() / 120.0;
    setScale(m_scale * std::pow(kWheelStep, notches), event->position());
    event->accept();
}

void GalleryView::keyPressEvent(QKeyEvent* event) {
    const bool zoomed = m_scale > minimumScale() * 1.0001;
    const QRectF card = cardRect();
    const double panX = card.width() * kKeyPanFraction, panY = card.height() * kKeyPanFraction;
    // The arrows page an unzoomed picture and move a zoomed one; the page keys always page.
    auto pan = [this](QPointF by) {
        m_pan += by;
        clampPan();
        update();
    };
    switch (event->key()) {
        // Right moves the picture left, which brings its right side into view.
        case Qt::Key_Right: return zoomed ? pan({-panX, 0}) : goToPage(m_current + 1);
        case Qt::Key_Left: return zoomed ? pan({panX, 0}) : goToPage(m_current - 1);
        // Up and Down on an unzoomed picture go on to the parent.
        case Qt::Key_Down:
            if (zoomed) return pan({0, -panY});
            break;
        case Qt::Key_Up:
            if (zoomed) return pan({0, panY});
            break;
        case Qt::Key_PageDown: return goToPage(m_current + 1);
        case Qt::Key_PageUp: return goToPage(m_current - 1);
        case Qt::Key_Home: return goToPage(0);
        case Qt::Key_End: return goToPage(m_count - 1);
        case Qt::Key_Plus:
        // Equal is the + key without Shift on many layouts.
        case Qt::Key_Equal: return setScale(m_scale * kKeyZoomStep);
        case Qt::Key_Minus: return setScale(m_scale / kKeyZoomStep);
        // At the contained scale the pan has no room, so `clampPan` also centres the picture.
        case Qt::Key_0: return setScale(minimumScale());
        default: break;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ui
