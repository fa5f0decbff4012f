/*
 * Tests ui::toneColor and ColorScheme::fromSeed by comparing colours through their relative
 * luminance. Tones must rise strictly from black at 0 to white at 100. A seed's roles must keep
 * its hue and sit in a fixed order of darker and lighter, and the dark scheme reverses the surface
 * order.
 */
#include "ui/color_scheme.h"

#include <cmath>

#include <gtest/gtest.h>

#include <QColor>

namespace {

// Relative luminance, enough to order colours by lightness.
double luminance(const QColor& c) {
    // Converts an sRGB channel in 0 to 1 to linear light with the sRGB transfer curve.
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // Weights the linear channels with the Rec. 709 luminance coefficients.
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

TEST(ColorScheme, TonesRunFromBlackToWhite) {
    EXPECT_EQ(ui::toneColor(150, 48, 0), QColor(0, 0, 0));
    EXPECT_EQ(ui::toneColor(150, 48, 100), QColor(255, 255, 255));
    double previous = -1;
    // Samples every tenth tone and requires each to be lighter than the one before.
    for (int tone = 0; tone <= 100; tone += 10) {
        const double l = luminance(ui::toneColor(150, 48, tone));
        EXPECT_GT(l, previous) << tone;
        previous = l;
    }
}

TEST(ColorScheme, ASeedGivesRolesOfItsHueAtTheirTones) {
    const QColor seed("#2BB967");
    const auto light = ui::ColorScheme::fromSeed(seed);
    // Hues are compared in degrees, and the primary role may differ from the seed by up to 12.
    EXPECT_NEAR(light.primary.hslHueF() * 360, seed.hslHueF() * 360, 12.0)
        << light.primary.name().toStdString();
    EXPECT_NEAR(light.primaryContainer.hslHueF() * 360, seed.hslHueF() * 360, 15.0);

    struct Order {
        const char* what;
        QColor darker, lighter;
    };
    const Order orders[] = {
        {"primary under primaryContainer", light.primary, light.primaryContainer},
        {"onPrimaryContainer under primary", light.onPrimaryContainer, light.primary},
        {"onSurface under surface", light.onSurface, light.surface},
        {"surfaceContainer under surface", light.surfaceContainer, light.surface},
        {"outline under outlineVariant", light.outline, light.outlineVariant},
    };
    for (const Order& o : orders) EXPECT_LT(luminance(o.darker), luminance(o.lighter)) << o.what;
    EXPECT_EQ(light.onPrimary, QColor(Qt::white));
    // Neutral roles carry only a trace of the seed's colour.
    EXPECT_LT(light.surface.hsvSaturationF(), 0.08);

    const auto dark = ui::ColorScheme::fromSeed(seed, ui::ColorScheme::Brightness::Dark);
    // In the dark scheme, text on the surface is lighter than the surface itself.
    EXPECT_LT(luminance(dark.surface), luminance(dark.onSurface));
    EXPECT_GT(luminance(dark.primary), luminance(light.primary));
}

}  // namespace
