/*
 * Assembles the theme: a light scheme seeded from the accent green, one background for both pages
 * and title bar, and fully transparent focus, hover, highlight and splash tints.
 */
#include "frame/app_theme.h"

namespace morphello {

ui::Theme appTheme() {
    const QColor background(0xF6, 0xF7, 0xF9);
    ui::Theme theme;
    theme.fontFamily = QStringLiteral("Poppins");
    theme.colorScheme =
        ui::ColorScheme::fromSeed(QColor(0x2B, 0xB9, 0x67), ui::ColorScheme::Brightness::Light);
    theme.pageBackground = background;
    theme.titleBar = {background, 0, true, 24, 700, Qt::black};
    theme.focusColor = Qt::transparent;
    theme.hoverColor = Qt::transparent;
    theme.highlightColor = Qt::transparent;
    theme.splashColor = Qt::transparent;
    return theme;
}

}  // namespace morphello
