#include "ui/card.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

// A tappable card is a button to assistive technology; the role follows setTappable, which may
// come after the interface was made.
class CardAccessible : public QAccessibleWidget {
public:
    explicit CardAccessible(Card* card) : QAccessibleWidget(card) {}

    QAccessible::Role role() const override {
        return card()->isTappable() ? QAccessible::Button : QAccessible::Client;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (card()->isTappable() && card()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction())
            card()->tap();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    Card* card() const { return static_cast<Card*>(widget()); }
};

QAccessibleInterface* cardAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Card::staticMetaObject.className()) && object && object->isWidgetType())
        return new CardAccessible(static_cast<Card*>(object));
    return nullptr;
}

}  // namespace

Card::Card(QWidget* parent) : QWidget(parent) {
    static const bool accessibleInstalled = (QAccessible::installFactory(&cardAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setObjectName("card");
}

void Card::setColor(const QColor& color) {
    m_color = color;
    update();
}

void Card::setBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void Card::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void Card::setShadow(bool shadow) {
    m_shadow = shadow;
    if (shadow) {
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setBlurRadius(16);
        effect->setOffset(0, 3);
        effect->setColor(QColor(0, 0, 0, 28));
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void Card::setTappable(bool tappable) {
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
}

void Card::tap() {
    if (m_tappable && isEnabled()) emit tapped();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, m_color);
    if (m_border.alpha() > 0) {
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(path);
    }
}

void Card::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_tappable && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (!m_tappable || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tappable || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint())) emit tapped();
}

}  // namespace ui
