/*
 * Builds one of two fixed-size placeholders at construction: a looping animation or a tinted still
 * picture, centred in a zero-margin layout. The widget takes its content's size hint as its fixed
 * size and keeps only the animation pointer for callers; the still picture is not stored.
 */
#include "frame/upload_placeholder.h"

#include <cmath>

#include <QVBoxLayout>

#include "ui/lottie_view.h"
#include "ui/svg_picture.h"

namespace morphello {

namespace {

constexpr char kUploadAnimation[] = "assets/lottie/Upload.json";
constexpr char kImageSelectPicture[] = "assets/svg/image_select.svg";
constexpr qreal kAnimatedSide = 96;
constexpr double kFramesPerSecond = 24;

}  // namespace

UploadPlaceholder::UploadPlaceholder(UploadPlaceholderFields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)) {
    setObjectName("uploadPlaceholder");
    // Lets clicks fall through to whatever widget lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = nullptr;
    if (m_fields.animated) {
        // Sides are rounded to whole pixels, e.g. a width of 95.6 gives 96.
        const QSize size(static_cast<int>(std::lround(m_fields.width.value_or(kAnimatedSide))),
                         static_cast<int>(std::lround(m_fields.height.value_or(kAnimatedSide))));
        m_animation = new ui::LottieView(kUploadAnimation, size, kFramesPerSecond);
        content = m_animation;
    } else {
        auto* still = new ui::SvgPicture(kImageSelectPicture, std::nullopt, m_fields.color);
        if (m_fields.width || m_fields.height) {
            // A missing side takes the picture's own.
            const QSize own = still->sizeHint();
            const QSizeF size(m_fields.width.value_or(own.width()), m_fields.height.value_or(own.height()));
            delete still;
            still = new ui::SvgPicture(kImageSelectPicture, size, m_fields.color);
        }
        content = still;
    }
    layout->addWidget(content, 0, Qt::AlignCenter);
    // The widget keeps this size from now on; it never grows or shrinks with its parent.
    setFixedSize(content->sizeHint());
}

}  // namespace morphello
