/*
 * Places children by hand rather than through layouts. TitleBar::place puts the leading widget at
 * the left, the trailing holder at the right and the title in the room between; it runs again on
 * resize, on a new part and on layout requests. Scaffold::place stacks the title bar over the body
 * and reapplies the drawer position. openDrawer and closeDrawer animate m_openness between 0 and
 * 1, and each step goes through setDrawerPosition, which shows, sizes and raises the scrim and
 * drawer. Parts are held in QPointers, replaced parts are deleted, and a part deleted elsewhere
 * reads as null.
 */
#include "ui/scaffold.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/icons.h"
#include "ui/theme.h"

namespace ui {

namespace {
constexpr int kTitleBarHeight = 56;
constexpr int kTitleBarPadding = 4;
constexpr int kDrawerMs = 250;
// This is the scrim colour at full openness; the scrim's paint scales its alpha by m_openness.
constexpr QColor kScrim(0, 0, 0, 138);
}  // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), m_background(Theme::current().titleBar.background) {
    setObjectName("titleBar");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* trailingHolder = new QWidget(this);
    trailingHolder->setObjectName("titleBarTrailing");
    m_trailing = new QHBoxLayout(trailingHolder);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(0);
    // A trailing widget whose size hint changes asks its holder's layout again, not this bar.
    trailingHolder->installEventFilter(this);
}

bool TitleBar::event(QEvent* event) {
    // A child without a layout of ours (the title, the leading widget) whose size hint changed, as a
    // label's does with its text, asks its parent to lay it out again.
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_trailing->parentWidget() && event->type() == QEvent::LayoutRequest) place();
    return QWidget::eventFilter(watched, event);
}

void TitleBar::setTitle(const QString& text) {
    const TitleBarStyle& style = Theme::current().titleBar;
    auto* label = new QLabel(text);
    label->setObjectName("title");
    label->setFont(Theme::current().font(style.titlePixelSize, style.titleWeight));
    label->setStyleSheet(
        QString("color: %1; background: transparent;").arg(style.titleColor.name(QColor::HexArgb)));
    setTitleWidget(label);
}

void TitleBar::setTitleWidget(QWidget* title) {
    // The previous title is deleted. The QPointer is null if that widget was already destroyed,
    // and deleting null does nothing.
    delete m_title;
    m_title = title;
    if (title) {
        title->setParent(this);
        // A widget given a new parent stays hidden until shown, so each adopted part is shown
        // explicitly.
        title->show();
    }
    place();
}

void TitleBar::setLeading(QWidget* leading) {
    delete m_leading;
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        leading->show();
    }
    place();
}

void TitleBar::addTrailing(QWidget* trailing) {
    m_trailing->addWidget(trailing);
    place();
}

void TitleBar::setBackground(const QColor& color) {
    m_background = color;
    update();
}

QSize TitleBar::sizeHint() const {
    return QSize(kTitleBarHeight * 4, kTitleBarHeight);
}

QWidget* TitleBar::backButton(const QString& tooltip) {
    auto* button = new IconButton("arrow_back", tooltip);
    button->setObjectName("back");
    return button;
}

QWidget* TitleBar::menuButton(const QString& tooltip) {
    auto* button = new IconButton("menu", tooltip);
    button->setObjectName("menu");
    return button;
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void TitleBar::resizeEvent(QResizeEvent*) {
    place();
}

void TitleBar::place() {
    const int h = height();
    int left = kTitleBarPadding;
    if (m_leading) {
        const QSize hint = m_leading->sizeHint();
        m_leading->setGeometry(left, (h - hint.height()) / 2, hint.width(), hint.height());
        left += hint.width();
    }
    QWidget* trailing = m_trailing->parentWidget();
    const QSize trailingHint = m_trailing->sizeHint();
    const int right = width() - kTitleBarPadding - trailingHint.width();
    trailing->setGeometry(right, (h - trailingHint.height()) / 2, trailingHint.width(),
                          trailingHint.height());
    if (!m_title) return;
    const QSize hint = m_title->sizeHint();
    // Room never goes negative, so the title width is zero when the side widgets meet or overlap.
    const int room = std::max(0, right - left);
    const int w = std::min(hint.width(), room);
    int x = left;
    if (Theme::current().titleBar.centerTitle) {
        // Centred across the whole bar while it fits between the side widgets.
        x = std::clamp((width() - w) / 2, left, std::max(left, right - w));
    }
    m_title->setGeometry(x, (h - hint.height()) / 2, w, hint.height());
}

Scaffold::Scaffold(QWidget* parent)
    : QWidget(parent),
      m_background(Theme::current().pageBackground),
      m_scrim(new QWidget(this)),
      m_drawerAnimation(new QVariantAnimation(this)) {
    setObjectName("scaffold");
    m_scrim->setObjectName("drawerScrim");
    m_scrim->hide();
    m_scrim->installEventFilter(this);
    m_drawerAnimation->setDuration(kDrawerMs);
    m_drawerAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_drawerAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setDrawerPosition(value.toDouble()); });
}

void Scaffold::setBackground(const QColor& color) {
    m_background = color;
    update();
}

namespace {
void adopt(QPointer<QWidget>& slot, QWidget* widget, QWidget* parent) {
    delete slot;
    slot = widget;
    if (widget) {
        widget->setParent(parent);
        widget->show();
    }
}
}  // namespace

void Scaffold::setTitleBar(QWidget* titleBar) {
    adopt(m_titleBar, titleBar, this);
    place();
}

void Scaffold::setBody(QWidget* body) {
    adopt(m_body, body, this);
    place();
}

void Scaffold::setDrawer(QWidget* drawer) {
    if (!drawer) {
        // Without a drawer there is nothing to be open: a later drawer starts closed.
        m_drawerAnimation->stop();
        m_drawerOpen = false;
        m_openness = 0;
    }
    adopt(m_drawer, drawer, this);
    // A new drawer is visible only if an earlier drawer was left open; setDrawerPosition, called
    // from place, then settles visibility by openness.
    if (drawer) drawer->setVisible(m_drawerOpen);
    place();
}

void Scaffold::openDrawer() {
    if (!m_drawer || m_drawerOpen) return;
    m_drawerOpen = true;
    // Restarting from the current openness lets a reversal in mid-slide continue from where the
    // drawer is, without a jump.
    m_drawerAnimation->stop();
    m_drawerAnimation->setStartValue(m_openness);
    m_drawerAnimation->setEndValue(1.0);
    m_drawerAnimation->start();
}

void Scaffold::closeDrawer() {
    // closeDrawer does not require a drawer: setDrawerPosition hides the scrim and returns early
    // when m_drawer is null.
    if (!m_drawerOpen) return;
    m_drawerOpen = false;
    m_drawerAnimation->stop();
    m_drawerAnimation->setStartValue(m_openness);
    m_drawerAnimation->setEndValue(0.0);
    m_drawerAnimation->start();
}

Scaffold* Scaffold::of(const QWidget* widget) {
    // The walk starts at widget itself, so a scaffold passed in is returned.
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* scaffold = qobject_cast<Scaffold*>(w)) return scaffold;
    }
    return nullptr;
}

void Scaffold::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void Scaffold::resizeEvent(QResizeEvent*) {
    place();
}

bool Scaffold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrim) {
        if (event->type() == QEvent::MouseButtonPress) {
            closeDrawer();
            // Returning true keeps the press from reaching the scrim itself.
            return true;
        }
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_scrim);
            QColor scrim = kScrim;
            // At openness 0.5 the alpha is about 138 * 0.5 = 69 of 255.
            scrim.setAlphaF(scrim.alphaF() * static_cast<float>(m_openness));
            painter.fillRect(m_scrim->rect(), scrim);
            // The scrim has no paint code of its own; it is painted here and the event is filtered
            // out.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Scaffold::place() {
    int top = 0;
    if (m_titleBar) {
        const int h = m_titleBar->sizeHint().height();
        m_titleBar->setGeometry(0, 0, width(), h);
        top = h;
    }
    if (m_body) m_body->setGeometry(0, top, width(), std::max(0, height() - top));
    // Reapplying the current openness makes the scrim and an open drawer follow the new size.
    setDrawerPosition(m_openness);
}

void Scaffold::setDrawerPosition(qreal openness) {
    m_openness = openness;
    // At openness 0, as after a finished close, the scrim and drawer are both hidden.
    const bool visible = m_drawer && openness > 0.0;
    m_scrim->setVisible(visible);
    if (!m_drawer) return;
    m_drawer->setVisible(visible);
    if (!visible) return;
    m_scrim->setGeometry(rect());
    // Raised in this order, the drawer sits above the scrim, and both sit above the title bar and
    // body.
    m_scrim->raise();
    m_scrim->update();
    const int w = std::min(width(), m_drawer->sizeHint().width());
    // The drawer slides from x = -w to 0: w 300 at openness 0.25 gives x = -225.
    m_drawer->setGeometry(static_cast<int>(-w * (1.0 - openness)), 0, w, height());
    m_drawer->raise();
}

}  // namespace ui
