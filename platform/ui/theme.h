#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/color_scheme.h"

class QWidget;

namespace ui {

struct TitleBarStyle {
    QColor background;
    int elevation = 0;
    bool centerTitle = true;
    int titlePixelSize = 20;
    int titleWeight = 500;  // CSS-style weight, 100..900
    QColor titleColor = Qt::black;
};

// The look of the application. Sizes are logical pixels; weights are CSS-style (400 regular,
// 600 semi-bold, 700 bold).
struct Theme {
    QString fontFamily;
    ColorScheme colorScheme;
    QColor pageBackground;
    TitleBarStyle titleBar;
    // Tints of tappable components; transparent means they show none.
    QColor focusColor = Qt::transparent;
    QColor hoverColor = Qt::transparent;
    QColor highlightColor = Qt::transparent;
    QColor splashColor = Qt::transparent;

    // A font of the theme's family at `pixelSize` logical pixels and CSS weight `weight`.
    QFont font(int pixelSize, int weight = 400) const;

    // The theme that `applyTheme` last applied (a default light theme before that).
    static const Theme& current();
};

// Makes `theme` the current one and applies it to `root` and the widgets under it: the palette
// (window, base, text, button, highlight colours from the scheme and page background), the default
// font and a style sheet for plain widgets. Safe to call again with another theme. UI thread only.
void applyTheme(const Theme& theme, QWidget* root);

// A Qt font weight from a CSS-style weight.
QFont::Weight fontWeight(int cssWeight);

}  // namespace ui
