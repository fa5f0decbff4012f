/*
 * Holds one process-wide Theme that Theme::current returns and applyTheme replaces, and turns its
 * colour scheme into a widget palette, fonts and a style sheet. The theme is built on first use
 * from a seeded colour scheme. applyTheme stores the new theme first, then copies scheme roles
 * into the root's palette, sets the root and tooltip fonts, and installs a style sheet filled with
 * scheme colours. Theme::font and fontWeight turn the theme's family and CSS-style weights into
 * QFont values.
 */
#include "ui/theme.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace ui {

namespace {
// Only the page and title bar backgrounds are set, both to the scheme's surface colour; every
// other member keeps its default from the Theme declaration.
Theme makeDefaultTheme() {
    Theme theme;
    theme.colorScheme = ColorScheme::fromSeed(QColor(0x67, 0x50, 0xA4));
    theme.pageBackground = theme.colorScheme.surface;
    theme.titleBar.background = theme.colorScheme.surface;
    return theme;
}

Theme& currentTheme() {
    // A function-local static is created once, on the first call, so Theme::current returns this
    // default until applyTheme assigns a new theme through the same reference.
    static Theme theme = makeDefaultTheme();
    return theme;
}
}  // namespace

QFont::Weight fontWeight(int cssWeight) {
    // Weights outside 1..1000 are clamped before the cast: fontWeight(1200) gives 1000 and
    // fontWeight(0) gives 1, while 600 passes unchanged.
    return static_cast<QFont::Weight>(std::clamp(cssWeight, 1, 1000));
}

QFont Theme::font(int pixelSize, int weight) const {
    // An empty fontFamily falls back to the application font's family.
    QFont font(fontFamily.isEmpty() ? QApplication::font().family() : fontFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(fontWeight(weight));
    return font;
}

const Theme& Theme::current() {
    return currentTheme();
}

void applyTheme(const Theme& theme, QWidget* root) {
    // The theme is stored before any widget is touched, so a Theme::current call made while the
    // palette and font changes below are handled already sees the new theme.
    currentTheme() = theme;
    const ColorScheme& scheme = theme.colorScheme;

    // Starting from the root's own palette keeps the roles not set below.
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, theme.pageBackground);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::Base, scheme.surfaceContainerLowest);
    palette.setColor(QPalette::AlternateBase, scheme.surfaceContainer);
    palette.setColor(QPalette::Text, scheme.onSurface);
    palette.setColor(QPalette::PlaceholderText, scheme.onSurfaceVariant);
    palette.setColor(QPalette::Button, scheme.surfaceContainerLowest);
    palette.setColor(QPalette::ButtonText, scheme.onSurface);
    // Text selection keeps a visible colour; the transparent tints are those of taps and hovers.
    palette.setColor(QPalette::Highlight, scheme.primaryContainer);
    palette.setColor(QPalette::HighlightedText, scheme.onPrimaryContainer);
    palette.setColor(QPalette::Link, scheme.primary);
    palette.setColor(QPalette::ToolTipBase, scheme.inverseSurface);
    palette.setColor(QPalette::ToolTipText, scheme.onInverseSurface);
    root->setPalette(palette);
    root->setFont(theme.font(14));
    // Without this the root would not fill itself with the Window colour, that is, the page
    // background.
    root->setAutoFillBackground(true);
    // Tooltips are separate top-level windows and do not inherit the root's palette or font, so
    // both are set on QToolTip here.
    QToolTip::setPalette(palette);
    QToolTip::setFont(theme.font(12));

    // Plain widgets follow the scheme; buttons and frames show no focus or hover tint of their own.
    root->setStyleSheet(
        QString(R"(
        QToolTip { color: %1; background: %2; border: none; border-radius: 4px; padding: 4px 8px; }
        QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
        QScrollBar::handle:vertical { background: %3; border-radius: 4px; min-height: 32px; }
        QScrollBar::handle:vertical:disabled { background: transparent; }
        QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
        QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
        QScrollArea { background: transparent; border: none; }
        QAbstractButton:focus { outline: none; }
    )")
            .arg(scheme.onInverseSurface.name(), scheme.inverseSurface.name(), scheme.outlineVariant.name()));
}

}  // namespace ui
