#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

namespace ui {
class LottieView;
}

namespace morphello {

struct UploadPlaceholderFields {
    std::optional<qreal> width{};
    std::optional<qreal> height{};
    std::optional<QColor> color{};  // the still picture's tint
    bool animated = false;
};

// What stands where no file is picked yet, or while something loads. Animated: the upload animation
// "assets/lottie/Upload.json", looping forward at 24 frames per second, width x height (96 for each one
// absent). Still: "assets/svg/image_select.svg" at width x height (the picture's own size for each one
// absent), tinted with `color` when given. Both fitted by contain. Draws nothing when its asset is
// missing. UI thread only.
class UploadPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit UploadPlaceholder(UploadPlaceholderFields fields, QWidget* parent = nullptr);
    const UploadPlaceholderFields& fields() const { return m_fields; }
    // The animation player when animated (to tint it, as the busy button does), else nullptr.
    ui::LottieView* animation() const { return m_animation; }

private:
    UploadPlaceholderFields m_fields;
    ui::LottieView* m_animation = nullptr;
};

}  // namespace morphello
