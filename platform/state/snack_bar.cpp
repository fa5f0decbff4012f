/*
 * Shows one window's snack bars one at a time, each sliding in from its edge and out again.
 * SnackBarHost queues SnackBar settings and keeps at most one Bar in m_current. A Bar's slide
 * animation stores its progress and calls place, which derives the geometry from the window size,
 * that progress and any swipe. After sliding in, a timer calls leave, whose slide-out deletes the
 * bar, clears m_current and calls showNext, so the queue drains in order.
 */
#include "state/snack_bar.h"

#include <algorithm>
#include <cstdio>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "state/navigator.h"
#include "state/obx.h"
#include "ui/theme.h"

namespace state {

namespace {
constexpr int kFloatingMargin = 16;
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 14;
constexpr int kMaxFloatingWidth = 640;
}  // namespace

// One snack bar on screen: its content, its slide (0 = away, 1 = in place), its timer and the
// swipe that can dismiss it.
class SnackBarHost::Bar : public QWidget {
public:
    Bar(SnackBar bar, SnackBarHost* host, QWidget* window)
        : QWidget(window), m_bar(std::move(bar)), m_host(host) {
        setObjectName("snackBar");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
        layout->setSpacing(2);
        const ui::Theme& theme = ui::Theme::current();
        // The caller's widget takes precedence over the text fields; a builder that returns
        // nullptr leaves the bar with only its padding.
        if (m_bar.content) {
            detail::BuildIsolation isolation;
            if (QWidget* content = m_bar.content()) layout->addWidget(content);
        } else if (!m_bar.title.isEmpty() || !m_bar.message.isEmpty()) {
            layout->addWidget(makeLabel("snackBarTitle", m_bar.title, theme.font(14, 700)));
            layout->addWidget(makeLabel("snackBarMessage", m_bar.message, theme.font(14, 400)));
        } else {
            layout->addWidget(makeLabel("snackBarText", m_bar.text, theme.font(14, 400)));
        }
        if (m_bar.shadow) {
            auto* shadow = new QGraphicsDropShadowEffect(this);
            shadow->setBlurRadius(18);
            shadow->setOffset(0, 4);
            shadow->setColor(QColor(0, 0, 0, 40));
            setGraphicsEffect(shadow);
        }
        m_slide.setEasingCurve(m_bar.slideCurve);
        // The position is worked out in the host's place, so each animation step only stores the
        // progress and asks to be placed again.
        QObject::connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toDouble();
            m_host->place();
        });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { leave(); });
    }

    const SnackBar& bar() const { return m_bar; }
    bool leaving() const { return m_leaving; }
    qreal progress() const { return m_progress; }
    int dragOffset() const { return m_drag; }

    // The timer starts only once the slide in has finished, so `duration` counts the time fully
    // shown.
    void enter() {
        show();
        raise();
        runSlide(1.0, [this] { m_timer.start(m_bar.duration); });
    }

    // A second leave while sliding out does nothing. m_current is cleared before showNext, which
    // would otherwise return at once because a bar is still current.
    void leave() {
        if (m_leaving) return;
        m_leaving = true;
        m_timer.stop();
        runSlide(0.0, [this] {
            hide();
            deleteLater();
            m_host->m_current = nullptr;
            m_host->showNext();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_bar.radius, m_bar.radius);
        painter.fillPath(path, m_bar.background);
        if (m_bar.border.alpha() > 0) {
            painter.setPen(QPen(m_bar.border, 1));
            painter.drawPath(path);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        m_pressY = event->globalPosition().y();
        // Global coordinates keep the reference steady while place moves the widget under the
        // pointer; a leaving bar cannot be dragged.
        m_dragging = m_bar.swipeToDismiss && !m_leaving;
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_dragging) return;
        // E.g. a bottom bar pressed at y 500 and moved to 530 gives a drag of 30; moved to 480 it
        // gives 0.
        const int dy = static_cast<int>(event->globalPosition().y() - m_pressY);
        // Only towards the edge the bar came from.
        m_drag = m_bar.position == SnackBar::Position::Top ? std::min(0, dy) : std::max(0, dy);
        m_host->place();
    }

    void mouseReleaseEvent(QMouseEvent*) override {
        if (!m_dragging) return;
        m_dragging = false;
        // More than a third of the height dismisses: for a 60-pixel bar a 25-pixel drag leaves and
        // a 15-pixel one snaps back. Leaving keeps the drag offset, so the bar slides out from
        // where it was let go.
        if (std::abs(m_drag) > height() / 3) {
            leave();
        } else {
            m_drag = 0;
            m_host->place();
        }
    }

private:
    QLabel* makeLabel(const char* name, const QString& text, const QFont& font) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        label->setFont(font);
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_bar.foreground);
        label->setPalette(palette);
        label->setStyleSheet(
            QString("color: %1; background: transparent;").arg(m_bar.foreground.name(QColor::HexArgb)));
        return label;
    }

    // Stopping the animation and dropping the previous finished handler keeps a reversed or
    // repeated slide from running an older done callback.
    void runSlide(qreal to, std::function<void()> done) {
        m_slide.stop();
        QObject::disconnect(m_slideDone);
        // Slides follow the navigators' switch, so tests see them come and go at once.
        const int ms = Navigator::animationsEnabled()
                           ? static_cast<int>(m_bar.slideDuration.count() * std::abs(to - m_progress))
                           : 0;
        // The duration scales with the distance left: with 250 ms, going from progress 0.4 to 0
        // takes 100 ms. At zero the end state is applied and done runs before runSlide returns.
        if (ms <= 0) {
            m_progress = to;
            m_host->place();
            done();
            return;
        }
        m_slide.setStartValue(m_progress);
        m_slide.setEndValue(to);
        m_slide.setDuration(ms);
        m_slideDone = QObject::connect(&m_slide, &QAbstractAnimation::finished, this, [done] { done(); });
        m_slide.start();
    }

    SnackBar m_bar;
    SnackBarHost* m_host;
    QVariantAnimation m_slide;
    QMetaObject::Connection m_slideDone;
    QTimer m_timer;
    qreal m_progress = 0;
    bool m_leaving = false;
    bool m_dragging = false;
    qreal m_pressY = 0;
    // Vertical swipe offset in pixels that place adds to y; never positive for a top bar and never
    // negative for a bottom one.
    int m_drag = 0;
};

SnackBarHost::SnackBarHost(QWidget* window) : QObject(window), m_window(window) {
    setObjectName("snackBarHost");
    window->installEventFilter(this);
}

SnackBarHost::~SnackBarHost() = default;

SnackBarHost* SnackBarHost::of(const QWidget* widget) {
    // Walks from `widget` up through its parents, so the innermost ancestor with a host of its own
    // wins.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    }
    return nullptr;
}

void SnackBarHost::show(SnackBar bar) {
    m_waiting.push_back(std::move(bar));
    // If the current bar is already leaving, leave returns early and its pending slide-out still
    // calls showNext.
    if (m_current) {
        m_current->leave();  // the waiting ones follow once it has gone
    } else {
        showNext();
    }
}

void SnackBarHost::closeCurrent() {
    if (m_current) m_current->leave();
}

bool SnackBarHost::isShowing() const {
    return m_current && !m_current->leaving();
}

QWidget* SnackBarHost::currentBar() const {
    return m_current;
}

void SnackBarHost::showNext() {
    if (m_waiting.empty() || m_current) return;
    // Placed before enter so that the first geometry is at progress 0, just beyond the edge.
    m_current = new Bar(std::move(m_waiting.front()), this, m_window);
    m_waiting.pop_front();
    place();
    m_current->enter();
}

void SnackBarHost::place() {
    if (!m_current) return;
    const SnackBar& settings = m_current->bar();
    const int margin = settings.floating ? kFloatingMargin : 0;
    const int width =
        settings.floating ? std::min(m_window->width() - 2 * margin, kMaxFloatingWidth) : m_window->width();
    QWidget* widget = m_current;
    // Word-wrapped labels make the height depend on the width, so the layout is asked for the
    // height at the width chosen here.
    const int height = widget->layout()->hasHeightForWidth() ? widget->layout()->totalHeightForWidth(width)
                                                             : widget->sizeHint().height();
    const int x = (m_window->width() - width) / 2;
    // Away, the bar sits just beyond its edge; in place, `margin` inside it.
    const double travel = height + margin;
    // E.g. a bottom bar 48 high in a 600-high window, not floating: travel is 48, so progress 0
    // gives y 600 (just below the window) and progress 1 gives 552.
    const double hiddenBy = (1.0 - m_current->progress()) * travel;
    int y = settings.position == SnackBar::Position::Top
                ? static_cast<int>(margin - hiddenBy)
                : static_cast<int>(m_window->height() - height - margin + hiddenBy);
    y += m_current->dragOffset();
    widget->setGeometry(x, y, std::max(0, width), height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void showSnackBar(const QWidget* context, SnackBar bar) {
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->show(std::move(bar));
    } else {
        std::fprintf(stderr, "showSnackBar: no snack-bar host for the calling widget\n");
    }
}

}  // namespace state
