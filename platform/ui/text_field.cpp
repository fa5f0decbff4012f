/*
 * Builds a text field from a horizontal layout holding an optional leading icon, a frameless
 * QLineEdit and a hidden clear button. It paints a rounded white box behind them, with a border
 * that turns to the theme's primary colour while the edit has focus. The edit's textChanged and
 * the clear button's clicks are forwarded to this widget's textChanged and clearPressed; nothing
 * here clears the text on a click.
 */
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "ui/icons.h"
#include "ui/theme.h"

namespace ui {

namespace {
constexpr int kHeight = 52;
constexpr qreal kRadius = 14;
}  // namespace

TextField::TextField(const QString& hint, const QString& leadingIcon, QWidget* parent)
    : QWidget(parent),
      m_edit(new QLineEdit),
      m_clear(new IconButton("clear", {}, 20, QColor(0x5F, 0x63, 0x68))) {
    const Theme& theme = Theme::current();
    setObjectName("textField");
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 6, 0);
    layout->setSpacing(8);
    if (!leadingIcon.isEmpty()) {
        auto* icon = new Icon(leadingIcon, 22, theme.colorScheme.onSurfaceVariant);
        icon->setObjectName("leadingIcon");
        layout->addWidget(icon);
    }
    m_edit->setObjectName("input");
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(hint);
    m_edit->setFrame(false);
    m_edit->setFont(theme.font(14));
    m_edit->setStyleSheet("QLineEdit { background: transparent; border: none; }");
    // Stretch 1 gives the edit all spare width between the icon and the clear button.
    layout->addWidget(m_edit, 1);
    m_clear->setObjectName("clear");
    m_clear->setVisible(false);
    layout->addWidget(m_clear);
    // Focusing the field focuses the edit, and paintEvent's border colour follows the edit's
    // focus.
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::textChanged, this, &TextField::textChanged);
    connect(m_clear, &QAbstractButton::clicked, this, &TextField::clearPressed);
}

QString TextField::text() const {
    return m_edit->text();
}

void TextField::setText(const QString& text) {
    m_edit->setText(text);
}

void TextField::clear() {
    m_edit->clear();
    m_edit->setCursorPosition(0);
}

void TextField::setClearButtonVisible(bool visible) {
    m_clear->setVisible(visible);
}

bool TextField::isClearButtonVisible() const {
    // This reports the requested state: true even while the field itself is not shown, where
    // isVisible would be false.
    return !m_clear->isHidden();
}

void TextField::setClearTooltip(const QString& tooltip) {
    m_clear->setToolTip(tooltip);
    m_clear->setAccessibleName(tooltip);
}

void TextField::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A half-pixel inset puts the 1 px pen on whole pixels, inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(m_edit->hasFocus() ? theme.colorScheme.primary : QColor(0, 0, 0, 28), 1));
    painter.drawPath(path);
}

}  // namespace ui
