/*
 * Paints a dialog's rounded surface and presents it to assistive technology as a dialog named by
 * its title and described by its text.
 */
#include "frame/dialog_panel.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/accessible_role.h"
#include "ui/theme.h"

namespace morphello {

namespace {
constexpr qreal kRadius = 24;
}

DialogPanel::DialogPanel(const QString& title, const QString& text, int maxWidth, QWidget* parent)
    : QWidget(parent) {
    ui::setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(title);
    setAccessibleDescription(text);
    setMaximumWidth(maxWidth);
    // The Maximum vertical policy keeps the panel no taller than its size hint, so it fits its
    // content instead of filling the space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void DialogPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The colour is read from the current theme on every paint.
    painter.fillPath(shape, ui::Theme::current().colorScheme.surfaceContainerHigh);
}

}  // namespace morphello
