#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QString>

namespace morphello {

// A text style whose unset entries leave the base style's in place (merged over it).
struct TextStyle {
    std::optional<QColor> color{};
    std::optional<int> pixelSize{};
    std::optional<int> weight{};  // CSS-style, 100..900
    std::optional<QString> family{};

    // `over` with this style's set entries winning.
    TextStyle mergedOver(const TextStyle& base) const;
    // The font of this style in the theme's family when none is set (size 14, weight 400 when unset).
    QFont font() const;
};

}  // namespace morphello
