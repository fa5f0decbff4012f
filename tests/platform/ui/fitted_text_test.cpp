/*
 * Tests ui::FittedText at three widths. With room to spare the 16 px font is kept. At three
 * quarters of the full width the font shrinks, but not below 8 px, and the whole text still fits.
 * At 20 px the font stops at 8 px and the text ends in an ellipsis.
 */
#include "ui/fitted_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

namespace {

TEST(FittedText, ShrinksToFitThenEndsInAnEllipsis) {
    QFont font;
    font.setPixelSize(16);
    const QString text = "PNG to JPG";
    const double full = QFontMetricsF(font).horizontalAdvance(text);

    ui::FittedText roomy(text, font);
    // Ten pixels more than the measured advance leave room for rounding, so no shrink is needed.
    roomy.resize(static_cast<int>(full) + 10, 24);
    EXPECT_EQ(roomy.fittedFont().pixelSize(), 16);
    EXPECT_EQ(roomy.shownText(), text);

    ui::FittedText tight(text, font);
    tight.resize(static_cast<int>(full * 0.75), 24);
    EXPECT_LT(tight.fittedFont().pixelSize(), 16);
    EXPECT_GE(tight.fittedFont().pixelSize(), 8);
    EXPECT_EQ(tight.shownText(), text) << "shrunk, not cut";
    EXPECT_LE(QFontMetricsF(tight.fittedFont()).horizontalAdvance(text), tight.width());

    ui::FittedText tiny(text, font);
    tiny.resize(20, 24);
    EXPECT_EQ(tiny.fittedFont().pixelSize(), 8) << "never below the minimum";
    EXPECT_TRUE(tiny.shownText().endsWith(QChar(0x2026))) << tiny.shownText().toStdString();
}

}  // namespace
