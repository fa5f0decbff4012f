/*
 * Paints the converter pages' main button itself: a rounded fill, an overlay while pressed, a
 * one-pixel border and the focus ring. Between two stretches it lays out either a busy animation
 * or an optional icon, an optional SVG picture and a label that elides. The constructor turns the
 * fields into the enabled state and a click connection. paintEvent takes its fill from fillColor,
 * which dims the colour when the button is disabled. Enter and Return click the button, just as
 * Space does through the base class.
 */
#include "frame/action_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "frame/upload_placeholder.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"
#include "ui/lottie_view.h"
#include "ui/svg_picture.h"

namespace morphello {

namespace {

// The fixed height used by sizeHint. minimumSizeHint uses it for both sides.
constexpr int kHeight = 54;
constexpr qreal kRadius = 12;
constexpr int kIconSize = 18;
constexpr int kBusySide = 32;
const QColor kDefaultFill(0x2B, 0xB9, 0x67);
const QColor kDefaultBorder(0, 0, 0, 26);
const QColor kPressOverlay(255, 255, 255, 31);
// Multiplies the fill's alpha while disabled. For example, an opaque fill (alphaF 1.0) drops to
// 0.65.
constexpr qreal kDisabledOpacity = 0.65;

// A label that cuts its one line with an ellipsis at whatever width it is given.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, const QColor& color) : QLabel(text), m_color(color) {
        // The label ignores the mouse, so presses on the text reach the button underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // As wide as the text when there is room, down to nothing when there is not.
    QSize sizeHint() const override {
        // The hint is the text's width plus 2 pixels of slack. The minimum width is 0, so the
        // layout may squeeze the label and paintEvent then elides the text.
        return {fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(m_color);
        // Elides again on every paint at the current width, so widening the button brings back the
        // full text.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    QColor m_color;
};

}  // namespace

ActionButton::ActionButton(ActionButtonFields fields, QWidget* parent)
    : QAbstractButton(parent), m_fields(std::move(fields)) {
    setObjectName("actionButton");
    setText(m_fields.label);
    setAccessibleName(m_fields.label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Disabled while loading, or when there is no callback. An empty std::function converts to
    // false.
    setEnabled(!m_fields.isLoading && m_fields.onPressed);
    if (m_fields.onPressed) {
        // No connection is made when there is no callback. The check is repeated at click time
        // against the fields as stored.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (!m_fields.isLoading && m_fields.onPressed) m_fields.onPressed();
        });
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    row->addStretch();
    // While loading, the animation replaces the icon, picture and label, so m_label stays null.
    if (m_fields.isLoading) {
        auto* busy = new UploadPlaceholder({.width = kBusySide, .height = kBusySide, .animated = true});
        busy->setObjectName("actionButtonBusy");
        busy->animation()->setTint(Qt::white);
        row->addWidget(busy);
    } else {
        if (!m_fields.icon.isEmpty()) {
            auto* icon = new ui::Icon(m_fields.icon, kIconSize, m_fields.iconColor.value_or(Qt::white));
            icon->setObjectName("actionButtonIcon");
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(icon);
        }
        if (!m_fields.svgAsset.isEmpty()) {
            auto* picture = new ui::SvgPicture(m_fields.svgAsset, QSizeF(kIconSize + 4, kIconSize + 4),
                                               m_fields.svgColor.value_or(Qt::white));
            picture->setObjectName("actionButtonPicture");
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(picture);
        }
        // Entries set in the fields' textStyle win over the defaults: white, 14 pixels, weight
        // 600. The default colour is why *style.color below has a value.
        const TextStyle style =
            m_fields.textStyle.mergedOver({.color = Qt::white, .pixelSize = 14, .weight = 600});
        m_label = new ElidedLabel(m_fields.label, *style.color);
        m_label->setObjectName("actionButtonLabel");
        m_label->setFont(style.font());
        row->addWidget(m_label);
    }
    row->addStretch();
}

QColor ActionButton::fillColor() const {
    QColor fill = m_fields.backgroundColor.value_or(kDefaultFill);
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * kDisabledOpacity);
    return fill;
}

QSize ActionButton::sizeHint() const {
    // The width comes from the base class's hint; the height is always 54.
    return {QAbstractButton::sizeHint().width(), kHeight};
}

QSize ActionButton::minimumSizeHint() const {
    // 54 by 54 at the least. The Expanding policy lets the button grow wider.
    return {kHeight, kHeight};
}

void ActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel border on pixel centres, so antialiasing does not clip
    // it at the widget's edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, fillColor());
    if (isDown()) painter.fillPath(shape, kPressOverlay);
    painter.setPen(QPen(m_fields.borderColor.value_or(kDefaultBorder), 1));
    painter.drawPath(shape);
    ui::paintFocusRingIfShown(painter, this, shape);
}

void ActionButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Auto-repeat is ignored, so holding Enter clicks only once. Enter and Return never reach
        // the base class, even when repeated.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace morphello
