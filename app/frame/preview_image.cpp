/*
 * Draws a picked image as a preview, decoded in a worker at a width matched to the widget. Each
 * resize computes a decode width, and only a changed width starts a new load, tagged with a fresh
 * generation number. A load whose widget has gone or whose generation is stale drops its result. A
 * finished load replaces the animated placeholder with the picture, drawn contained in paintEvent,
 * or with a grey still placeholder, and emits phaseChanged.
 */
#include "frame/preview_image.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/picture_image.h"
#include "frame/upload_placeholder.h"
#include "imaging/transform.h"
#include "services/run_in_worker.h"
#include "ui/accessible_role.h"

namespace morphello {

namespace {

constexpr qreal kUnboundedWidth = 400;
constexpr int kMaxDecodeWidth = 1600;
constexpr qreal kLoadingSide = 96;
constexpr qreal kFailedSide = 90;
const QColor kFailedGrey(0x9E, 0x9E, 0x9E);

}  // namespace

int previewDecodeWidth(std::optional<qreal> maxWidth, std::optional<qreal> maxHeight,
                       qreal devicePixelRatio) {
    // Width wins over height, and an infinite bound counts as absent: maxWidth 300 at ratio 2
    // gives 600, and no bounds at ratio 1.5 gives 400 * 1.5 = 600.
    const qreal logical = maxWidth && std::isfinite(*maxWidth)     ? *maxWidth
                          : maxHeight && std::isfinite(*maxHeight) ? *maxHeight
                                                                   : kUnboundedWidth;
    // A region of 1200 at ratio 2 gives 2400, clamped to 1600.
    const qreal physical = std::clamp<qreal>(logical * devicePixelRatio, 1, kMaxDecodeWidth);
    return static_cast<int>(std::lround(physical));
}

QImage decodePreview(QString path, int decodeWidth) {
    // The first frame is the preview.
    const imaging::Image decoded = decodeFirstFrame(path, static_cast<uint32_t>(decodeWidth));
    const QSize shown = sizeAsShown(decoded);
    const auto shownWidth = uint32_t(shown.width()), shownHeight = uint32_t(shown.height());
    // Never enlarged: a shown width of 800 with decodeWidth 1600 stays 800. The height follows in
    // proportion, at least 1: 4000 x 3000 shown at width 1600 gives 1200.
    const uint32_t width = std::min<uint32_t>(shownWidth, static_cast<uint32_t>(decodeWidth));
    const uint32_t height =
        std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(double(shownHeight) * width / shownWidth)));
    return pictureToQImage(imaging::resize(decoded, width, height, imaging::Interpolation::Average));
}

PreviewImage::PreviewImage(QString path, QWidget* parent) : QWidget(parent), m_path(std::move(path)) {
    setObjectName("previewImage");
    ui::setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QFileInfo(m_path).fileName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new UploadPlaceholder({.width = kLoadingSide, .height = kLoadingSide, .animated = true});
    layout->addWidget(m_placeholder, 0, Qt::AlignCenter);
}

void PreviewImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    request();
}

void PreviewImage::request() {
    const int width = previewDecodeWidth(qreal(this->width()), qreal(height()), devicePixelRatioF());
    // Resizes that round to the same decode width start no new decode.
    if (width == m_requestedWidth) return;
    m_requestedWidth = width;
    // Bumping the generation makes any load still in flight stale, so only the newest width lands.
    load(m_path, width, ++m_generation);
}

QCoro::Task<> PreviewImage::load(QString path, int width, int generation) {
    // The coroutine may resume after the widget was destroyed; this pointer turns null then, and
    // is checked before any member is touched.
    const QPointer<PreviewImage> self(this);
    QImage picture;
    bool failed = false;
    try {
        picture = co_await services::runInWorker(&decodePreview, path, width);
    } catch (...) {
        failed = true;
    }
    // The page may have gone, or asked for another width meanwhile.
    if (!self || generation != m_generation) co_return;
    // On failure the picture stays null, so paintEvent draws nothing and only the grey placeholder
    // shows.
    m_picture = std::move(picture);
    if (failed) {
        // The loading placeholder is destroyed and a new grey one, named previewFailed, is added
        // at the layout's end and centred.
        delete m_placeholder;
        m_placeholder =
            new UploadPlaceholder({.width = kFailedSide, .height = kFailedSide, .color = kFailedGrey});
        m_placeholder->setObjectName("previewFailed");
        layout()->addWidget(m_placeholder);
        layout()->setAlignment(m_placeholder, Qt::AlignCenter);
        setPhase(Phase::Failed);
    } else {
        delete m_placeholder;
        m_placeholder = nullptr;
        setPhase(Phase::Shown);
    }
    update();
}

void PreviewImage::setPhase(Phase phase) {
    m_phase = phase;
    emit phaseChanged();
}

void PreviewImage::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Contain: the largest size with the picture's proportions that fits, centred.
    const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // The offsets centre the fitted rect: a 200 x 100 picture in a 300 x 300 widget fits as 300 x
    // 150 at (0, 75).
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_picture);
}

}  // namespace morphello
