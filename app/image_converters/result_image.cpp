#include "image_converters/result_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "services/run_in_worker.h"
#include "ui/fit.h"

namespace morphello {

namespace {

// Pictures wider than this are kept reduced to it: the box is never wider on any display, and a
// 6000-pixel picture scaled at every paint would hold up the UI thread.
constexpr int kDrawnWidthLimit = 1600;
constexpr qreal kRadius = 16;

QImage decodeForScreen(ConvertedBytes bytes) {
    QImage image = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()));
    if (image.width() > kDrawnWidthLimit)
        image = image.scaledToWidth(kDrawnWidthLimit, Qt::SmoothTransformation);
    return image;
}

}  // namespace

ResultImage::ResultImage(ConvertedBytes bytes, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    [[maybe_unused]] QCoro::Task<> started = decode(std::move(bytes));
}

QCoro::Task<> ResultImage::decode(ConvertedBytes bytes) {
    const QPointer<ResultImage> self(this);
    QImage image = co_await services::runInWorker(&decodeForScreen, std::move(bytes));
    if (!self) co_return;
    self->m_image = std::move(image);
    self->update();
}

void ResultImage::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QSizeF natural = m_image.size();
    const QRectF box(rect());
    // Natural size, reduced only when larger than the box.
    if (natural.width() > box.width() || natural.height() > box.height())
        natural = ui::fitRect(natural, box).size();
    const QRectF target(box.center() - QPointF(natural.width() / 2, natural.height() / 2), natural);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, kRadius, kRadius);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
}

}  // namespace morphello
