#include "frame/preview_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/upload_placeholder.h"
#include "imaging/codecs.h"
#include "imaging/transform.h"
#include "services/file_system.h"
#include "services/run_in_worker.h"
#include "ui/accessible_role.h"

namespace morphello {

namespace {

constexpr qreal kUnboundedWidth = 400;
constexpr int kMaxDecodeWidth = 1600;
constexpr qreal kLoadingSide = 96;
constexpr qreal kFailedSide = 90;
const QColor kFailedGrey(0x9E, 0x9E, 0x9E);

bool quarterTurned(const imaging::Image& image) {
    return image.orientation >= 5 && image.orientation <= 8;
}

// Eight-bit samples, as QImage holds them, or sixteen-bit RGBA.
QImage toQImage(const imaging::Image& picture) {
    const imaging::Image rgba =
        picture.channels == 4 && !picture.hasPalette() ? picture : imaging::convertChannels(picture, 4);
    const bool wide = rgba.bitDepth == 16;
    QImage image(int(rgba.width), int(rgba.height), wide ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    if (image.isNull()) throw std::runtime_error("no memory for the preview");
    const size_t rowBytes = size_t(rgba.width) * 4 * (wide ? 2 : 1);
    const uint8_t* source = rgba.frames[0].data.data();
    for (uint32_t y = 0; y < rgba.height; ++y)
        std::memcpy(image.scanLine(int(y)), source + y * rowBytes, rowBytes);
    return image;
}

}  // namespace

int previewDecodeWidth(std::optional<qreal> maxWidth, std::optional<qreal> maxHeight,
                       qreal devicePixelRatio) {
    const qreal logical = maxWidth && std::isfinite(*maxWidth)     ? *maxWidth
                          : maxHeight && std::isfinite(*maxHeight) ? *maxHeight
                                                                   : kUnboundedWidth;
    const qreal physical = std::clamp<qreal>(logical * devicePixelRatio, 1, kMaxDecodeWidth);
    return static_cast<int>(std::lround(physical));
}

QImage decodePreview(QString path, int decodeWidth) {
    const services::Bytes bytes = services::readFileBytes(path);
    std::optional<imaging::Image> decoded;
    if (imaging::detectFormat(bytes) == imaging::Format::Jpeg) {
        decoded = imaging::decodeJpeg(bytes, static_cast<uint32_t>(decodeWidth));
    } else {
        decoded = imaging::decodeImage(bytes);
    }
    if (!decoded || decoded->frames.empty()) throw std::runtime_error("not a picture: " + path.toStdString());
    // The first frame is the preview.
    decoded->frames.resize(1);
    const uint32_t shownWidth = quarterTurned(*decoded) ? decoded->height : decoded->width;
    const uint32_t shownHeight = quarterTurned(*decoded) ? decoded->width : decoded->height;
    const uint32_t width = std::min<uint32_t>(shownWidth, static_cast<uint32_t>(decodeWidth));
    const uint32_t height =
        std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(double(shownHeight) * width / shownWidth)));
    return toQImage(imaging::resize(*decoded, width, height, imaging::Interpolation::Average));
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
    if (width == m_requestedWidth) return;
    m_requestedWidth = width;
    load(m_path, width, ++m_generation);
}

QCoro::Task<> PreviewImage::load(QString path, int width, int generation) {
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
    m_picture = std::move(picture);
    if (failed) {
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
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_picture);
}

}  // namespace morphello
