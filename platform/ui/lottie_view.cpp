/*
 * Loads a Lottie asset with rlottie once. While the widget is shown, a timer steps the current
 * frame forward in a loop. Each paint renders that frame into an offscreen premultiplied ARGB
 * buffer at device pixel size, optionally recolours it, and draws it at logical size. Without a
 * loaded animation the timer is never connected or started, and paints draw nothing.
 */
#include "ui/lottie_view.h"

#include <algorithm>
#include <cmath>

#include <rlottie.h>
#include <QFile>
#include <QPainter>

#include "ui/assets.h"

namespace ui {

LottieView::LottieView(const QString& assetPath, QSize size, std::optional<double> framesPerSecond,
                       QWidget* parent)
    : QWidget(parent), m_size(size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size);
    const QString path = resolveAsset(assetPath);
    if (QFile::exists(path)) {
        // No cache: the same file may be drawn by several players, each with its own state.
        m_animation = rlottie::Animation::loadFromFile(QFile::encodeName(path).toStdString(), false);
    }
    // An animation with no frames is dropped as if it had failed to load. This keeps frameCount
    // nonzero for the modulo in advance, the timer's only slot.
    if (m_animation && m_animation->totalFrame() == 0) m_animation.reset();
    if (!m_animation) return;
    const double fps = framesPerSecond.value_or(m_animation->frameRate());
    // The frame period is in whole milliseconds, with the rate floored at 1 fps: 30 fps gives
    // round(33.3) = 33 ms, 60 fps gives 17 ms and 0.5 fps gives 1000 ms.
    m_timer.setInterval(static_cast<int>(std::lround(1000.0 / std::max(1.0, fps))));
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LottieView::advance);
}

LottieView::~LottieView() = default;

int LottieView::frameCount() const {
    return m_animation ? static_cast<int>(m_animation->totalFrame()) : 0;
}

void LottieView::advance() {
    m_frame = (m_frame + 1) % frameCount();  // loops forward, never in reverse
    update();
}

void LottieView::setTint(std::optional<QColor> tint) {
    m_tint = std::move(tint);
    update();
}

void LottieView::showEvent(QShowEvent*) {
    if (m_animation) m_timer.start();
}

void LottieView::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void LottieView::paintEvent(QPaintEvent*) {
    if (!m_animation) return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (pixels.isEmpty()) return;
    if (m_buffer.size() != pixels) m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_buffer.fill(Qt::transparent);
    // Drawn at the widget's own pixel size, so no scaling filter is needed; the aspect is kept
    // (contain).
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_buffer.bits()),
                             static_cast<size_t>(pixels.width()), static_cast<size_t>(pixels.height()),
                             static_cast<size_t>(m_buffer.bytesPerLine()));
    m_animation->renderSync(static_cast<size_t>(m_frame), surface, true);
    if (m_tint) {
        QPainter tint(&m_buffer);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(m_buffer.rect(), *m_tint);
    }
    // Tagging the buffer with the ratio makes drawImage cover logical pixels: the 48x48 buffer of
    // a 24x24 widget at ratio 2 fills 24x24.
    m_buffer.setDevicePixelRatio(dpr);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_buffer);
}

}  // namespace ui
