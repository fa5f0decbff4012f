/*
 * Loads an SVG asset once into a QSvgRenderer child and fixes the widget to its size hint.
 * Painting goes through render(), which rasterises the picture at device pixel size, places its
 * natural size in the box with fitRect, optionally tints it and caches the result. The cache is
 * reused while the pixel size and ratio match; tint and box are fixed at construction.
 */
#include "ui/svg_picture.h"

#include <cmath>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/assets.h"
#include "ui/fit.h"

namespace ui {

SvgPicture::SvgPicture(const QString& assetPath, std::optional<QSizeF> size, std::optional<QColor> tint,
                       QWidget* parent)
    : QWidget(parent), m_assetPath(assetPath), m_size(size), m_tint(tint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString path = resolveAsset(assetPath);
    // QSvgRenderer warns on a missing file; a missing asset is an expected case here.
    if (QFile::exists(path)) {
        m_renderer = new QSvgRenderer(path, this);
        // A file that exists but does not parse drops the renderer, so isValid is false and,
        // without a given size, the box falls back to 0x0.
        if (!m_renderer->isValid()) {
            delete m_renderer;
            m_renderer = nullptr;
        }
    }
    const QSize box = sizeHint();
    setFixedSize(box);
}

SvgPicture::~SvgPicture() = default;

bool SvgPicture::isValid() const {
    return m_renderer != nullptr;
}

QSize SvgPicture::sizeHint() const {
    // Rounding up means a fractional box is never cut: 23.2x10.5 gives 24x11.
    if (m_size)
        return QSize(static_cast<int>(std::ceil(m_size->width())),
                     static_cast<int>(std::ceil(m_size->height())));
    return m_renderer ? m_renderer->defaultSize() : QSize(0, 0);
}

QImage SvgPicture::render(qreal devicePixelRatio) const {
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
    if (!m_cache.isNull() && m_cache.size() == pixels && m_cache.devicePixelRatio() == devicePixelRatio)
        return m_cache;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The ratio is set before painting, so the painter works in logical units matching size().
    image.setDevicePixelRatio(devicePixelRatio);
    if (m_renderer && !pixels.isEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The view box is the picture's natural size; without one, the renderer's default size is
        // used.
        const QSizeF natural = m_renderer->viewBoxF().isEmpty() ? QSizeF(m_renderer->defaultSize())
                                                                : m_renderer->viewBoxF().size();
        m_renderer->render(&painter, fitRect(natural, QRectF(QPointF(0, 0), QSizeF(size()))));
        if (m_tint) {
            // Keep the picture's coverage, replace its colours.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), *m_tint);
        }
    }
    m_cache = image;
    return m_cache;
}

void SvgPicture::paintEvent(QPaintEvent*) {
    if (!m_renderer) return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), render(devicePixelRatioF()));
}

}  // namespace ui
