#pragma once

#include <QColor>

namespace ui {

// A tonal colour scheme in the Material 3 manner, generated from one seed colour.
//
// Method: the seed is taken into CIE LCh (L*, chroma, hue; D65). Five tonal palettes keep a hue and
// a chroma and vary only the tone, which is L* (0 black .. 100 white):
//   primary          seed hue,        chroma max(seed chroma, 48)
//   secondary        seed hue,        chroma 16
//   tertiary         seed hue + 60°,  chroma 24
//   neutral          seed hue,        chroma 4
//   neutral variant  seed hue,        chroma 8
//   error            hue 25°,         chroma 84
// A tone is turned back into sRGB at the palette's hue and L*, lowering the chroma until the
// colour fits in sRGB. Each role takes a fixed tone of one palette (the light and dark tables in
// color_scheme.cpp follow the usual Material 3 assignments, e.g. primary = primary tone 40 in light).
struct ColorScheme {
    enum class Brightness { Light, Dark };

    Brightness brightness = Brightness::Light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant, inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim;

    static ColorScheme fromSeed(const QColor& seed, Brightness brightness = Brightness::Light);
};

// The colour of `tone` (L*, 0..100) at the given hue (degrees) and chroma, brought into sRGB by
// lowering the chroma as far as needed.
QColor toneColor(double hue, double chroma, double tone);

}  // namespace ui
