/*
 * Paints a linear bar or a circular ring in one widget. With a value it fills the clamped
 * fraction. Without one, a 16 ms timer advances m_phase through 90 steps, and each paint turns the
 * phase into a moving segment or arc. setValue, showEvent and hideEvent together keep the timer
 * running only while the widget is visible and has no value.
 */
#include "ui/progress.h"

#include <algorithm>

#include <QPainter>

#include "ui/theme.h"

namespace ui {

namespace {
constexpr int kTickMs = 16;
constexpr int kPeriodTicks = 90;  // one indeterminate sweep, about 1.5 s
}  // namespace

ProgressIndicator::ProgressIndicator(Shape shape, std::optional<double> value, QWidget* parent)
    : QWidget(parent),
      m_shape(shape),
      m_value(value),
      m_indicator(Theme::current().colorScheme.primary),
      m_track(Theme::current().colorScheme.surfaceContainerHighest) {
    setObjectName(shape == Shape::Linear ? "linearProgress" : "circularProgress");
    setSizePolicy(shape == Shape::Linear ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % kPeriodTicks;
        update();
    });
}

// A value stops the sweep. Clearing it starts the timer only when visible; otherwise showEvent
// starts it later.
void ProgressIndicator::setValue(std::optional<double> value) {
    m_value = value;
    if (m_value) {
        m_timer.stop();
    } else if (isVisible()) {
        m_timer.start();
    }
    update();
}

void ProgressIndicator::setColors(const QColor& indicator, const QColor& track) {
    m_indicator = indicator;
    m_track = track;
    update();
}

void ProgressIndicator::setStrokeWidth(qreal width) {
    m_stroke = width;
    updateGeometry();
    update();
}

QSize ProgressIndicator::sizeHint() const {
    // The linear height follows the stroke (4 gives 160x4), which is why setStrokeWidth calls
    // updateGeometry.
    return m_shape == Shape::Linear ? QSize(160, static_cast<int>(m_stroke)) : QSize(48, 48);
}

void ProgressIndicator::showEvent(QShowEvent*) {
    if (!m_value) m_timer.start();
}

void ProgressIndicator::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double phase = double(m_phase) / kPeriodTicks;
    if (m_shape == Shape::Linear) {
        const QRectF bar(0, (height() - m_stroke) / 2, width(), m_stroke);
        painter.fillRect(bar, m_track);
        if (m_value) {
            painter.fillRect(
                QRectF(bar.x(), bar.y(), bar.width() * std::clamp(*m_value, 0.0, 1.0), bar.height()),
                m_indicator);
        } else {
            // A segment a third of the width long that runs from left to right.
            const double length = bar.width() / 3;
            // The segment's left edge slides from -length to just under the bar's width. For a 300
            // px bar, length is 100, and start goes from -100 at phase 0 to about 296 at phase
            // 89/90. The intersection trims whatever lies outside the bar.
            const double start = -length + phase * (bar.width() + length);
            painter.fillRect(QRectF(start, bar.y(), length, bar.height()).intersected(bar), m_indicator);
        }
        return;
    }
    // The pen is centred on the ring's path, so shrinking by one stroke keeps it inside: 48x48
    // with stroke 4 gives a 44 px ring at (2, 2).
    const double side = std::min(width(), height()) - m_stroke;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    QPen pen(m_track, m_stroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawEllipse(ring);
    pen.setColor(m_indicator);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt angles are in 1/16 degree, counter-clockwise from three o'clock.
    if (m_value) {
        // Starts at twelve o'clock; a negative span runs clockwise, so 0.25 gives -1440, a quarter
        // turn.
        painter.drawArc(ring, 90 * 16, static_cast<int>(-360 * 16 * std::clamp(*m_value, 0.0, 1.0)));
    } else {
        // A fixed quarter arc whose start moves clockwise by 360 * phase degrees.
        painter.drawArc(ring, static_cast<int>((90 - 360 * phase) * 16), -90 * 16);
    }
}

}  // namespace ui
