/*
 * Resolves partial text styles: merging keeps each set entry and takes the base's for the rest,
 * and the font falls back to theme defaults.
 */
#include "frame/text_style.h"

#include "ui/theme.h"

namespace morphello {

TextStyle TextStyle::mergedOver(const TextStyle& base) const {
    return {color ? color : base.color, pixelSize ? pixelSize : base.pixelSize, weight ? weight : base.weight,
            family ? family : base.family};
}

QFont TextStyle::font() const {
    QFont font = ui::Theme::current().font(pixelSize.value_or(14), weight.value_or(400));
    if (family) font.setFamily(*family);
    return font;
}

}  // namespace morphello
