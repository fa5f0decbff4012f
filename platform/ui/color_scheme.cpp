/*
 * Builds a tonal colour scheme from a seed colour by way of CIE LCh. lchOf takes the seed from
 * sRGB through linear light and XYZ to L*, chroma and hue. fromSeed derives six palette keys (hue,
 * chroma) from it and, for each entry of kRoles, asks toneColor for that palette's colour at the
 * role's light or dark tone. toneColor goes back through linearOf and bisects the chroma until
 * inGamut accepts it.
 */
#include "ui/color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ui {

namespace {
// CIE L*a*b* under D65, with sRGB primaries.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;
// The standard CIE constants where the Lab cube-root curve meets its linear segment near black.
constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;

// The sRGB transfer curve and its inverse, between gamma-encoded and linear channel values in
// 0..1.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
double labF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}
double labFInverse(double f) {
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

struct Lch {
    double l, c, h;
};

// Linear RGB goes to XYZ with the sRGB D65 matrix, XYZ to Lab relative to the D65 white, and a, b
// to a chroma and a hue in degrees folded into 0..360.
Lch lchOf(const QColor& color) {
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    const double l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
    double h = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    if (h < 0) h += 360.0;
    return {l, std::hypot(a, bb), h};
}

// Linear-light sRGB components of an LCh colour (outside 0..1 when it lies outside sRGB).
std::array<double, 3> linearOf(double l, double c, double h) {
    // Reverses lchOf: hue and chroma back to a and b, Lab to XYZ, then the inverse sRGB matrix;
    // nothing is clamped here, so callers can test the result.
    const double rad = h * std::numbers::pi / 180.0;
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + c * std::cos(rad) / 500.0, fz = fy - c * std::sin(rad) / 200.0;
    const double x = kWhiteX * labFInverse(fx), y = kWhiteY * labFInverse(fy), z = kWhiteZ * labFInverse(fz);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<double, 3>& linear) {
    // Tolerates rounding so that colours on the gamut's boundary, such as white at tone 100 and
    // chroma 0, still count as inside.
    constexpr double slack = 1e-9;
    return std::all_of(linear.begin(), linear.end(),
                       [](double v) { return v >= -slack && v <= 1.0 + slack; });
}

enum Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error, PaletteCount };

// A pointer to a ColorScheme member lets fromSeed fill every role with one loop over kRoles.
struct Role {
    QColor ColorScheme::*member;
    Palette palette;
    double lightTone;
    double darkTone;
};

// Which tone of which palette each role takes, in light and in dark schemes.
constexpr Role kRoles[] = {
    {&ColorScheme::primary, Primary, 40, 80},
    {&ColorScheme::onPrimary, Primary, 100, 20},
    {&ColorScheme::primaryContainer, Primary, 90, 30},
    {&ColorScheme::onPrimaryContainer, Primary, 10, 90},
    {&ColorScheme::secondary, Secondary, 40, 80},
    {&ColorScheme::onSecondary, Secondary, 100, 20},
    {&ColorScheme::secondaryContainer, Secondary, 90, 30},
    {&ColorScheme::onSecondaryContainer, Secondary, 10, 90},
    {&ColorScheme::tertiary, Tertiary, 40, 80},
    {&ColorScheme::onTertiary, Tertiary, 100, 20},
    {&ColorScheme::tertiaryContainer, Tertiary, 90, 30},
    {&ColorScheme::onTertiaryContainer, Tertiary, 10, 90},
    {&ColorScheme::error, Error, 40, 80},
    {&ColorScheme::onError, Error, 100, 20},
    {&ColorScheme::errorContainer, Error, 90, 30},
    {&ColorScheme::onErrorContainer, Error, 10, 90},
    {&ColorScheme::surface, Neutral, 98, 6},
    {&ColorScheme::onSurface, Neutral, 10, 90},
    {&ColorScheme::surfaceVariant, NeutralVariant, 90, 30},
    {&ColorScheme::onSurfaceVariant, NeutralVariant, 30, 80},
    {&ColorScheme::surfaceContainerLowest, Neutral, 100, 4},
    {&ColorScheme::surfaceContainerLow, Neutral, 96, 10},
    {&ColorScheme::surfaceContainer, Neutral, 94, 12},
    {&ColorScheme::surfaceContainerHigh, Neutral, 92, 17},
    {&ColorScheme::surfaceContainerHighest, Neutral, 90, 22},
    {&ColorScheme::outline, NeutralVariant, 50, 60},
    {&ColorScheme::outlineVariant, NeutralVariant, 80, 30},
    {&ColorScheme::inverseSurface, Neutral, 20, 90},
    {&ColorScheme::onInverseSurface, Neutral, 95, 20},
    {&ColorScheme::inversePrimary, Primary, 80, 40},
    {&ColorScheme::shadow, Neutral, 0, 0},
    {&ColorScheme::scrim, Neutral, 0, 0},
};
}  // namespace

QColor toneColor(double hue, double chroma, double tone) {
    tone = std::clamp(tone, 0.0, 100.0);
    // The largest chroma up to the asked one that stays inside sRGB, by bisection.
    double best = std::max(0.0, chroma);
    // Bisection keeps `low` inside the gamut (chroma 0 is a grey, which fits at any tone) and
    // `high` outside; 40 halvings narrow the gap to chroma / 2^40.
    if (!inGamut(linearOf(tone, best, hue))) {
        double low = 0.0, high = best;
        for (int i = 0; i < 40; ++i) {
            const double mid = (low + high) / 2;
            (inGamut(linearOf(tone, mid, hue)) ? low : high) = mid;
        }
        best = low;
    }
    const auto linear = linearOf(tone, best, hue);
    // Clamping before and after the transfer curve keeps each channel in 0..1 despite the slack
    // allowed by inGamut.
    const auto channel = [](double v) {
        return static_cast<float>(std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0));
    };
    return QColor::fromRgbF(channel(linear[0]), channel(linear[1]), channel(linear[2]));
}

ColorScheme ColorScheme::fromSeed(const QColor& seed, Brightness brightness) {
    // toRgb converts seeds given in other colour specs before their sRGB components are read.
    const Lch lch = lchOf(seed.toRgb());
    struct PaletteKey {
        double hue, chroma;
    };
    // Indexed by Palette, so the entries must stay in the enum's order. Primary keeps at least
    // chroma 48 so a dull seed still gives a colourful primary; the tertiary hue wraps, so a seed
    // hue of 330 gives 30.
    const PaletteKey palettes[PaletteCount] = {
        {lch.h, std::max(lch.c, 48.0)},          // primary
        {lch.h, 16.0},                           // secondary
        {std::fmod(lch.h + 60.0, 360.0), 24.0},  // tertiary
        {lch.h, 4.0},                            // neutral
        {lch.h, 8.0},                            // neutral variant
        {25.0, 84.0},                            // error
    };
    ColorScheme scheme;
    scheme.brightness = brightness;
    for (const Role& role : kRoles) {
        const PaletteKey& key = palettes[role.palette];
        // E.g. for surface, light picks Neutral tone 98 and dark picks tone 6.
        const double tone = brightness == Brightness::Light ? role.lightTone : role.darkTone;
        scheme.*role.member = toneColor(key.hue, key.chroma, tone);
    }
    return scheme;
}

}  // namespace ui
