/*
 * Builds the heading style from the current theme's 18-pixel, weight-600 font, coloured black.
 */
#include "frame/app_text_styles.h"

#include "ui/theme.h"

namespace morphello {

TextStyle AppTextStyles::heading() {
    return {ui::Theme::current().font(18, 600), Qt::black};
}

}  // namespace morphello
