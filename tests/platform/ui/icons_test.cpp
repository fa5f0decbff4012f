/*
 * Checks that icon names map to glyphs present in the icon font, and that IconButton is a
 * clickable, focusable button named by its tooltip. It also checks that an Icon with an unknown
 * name still sizes itself and paints without failing.
 */
#include "ui/icons.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(Icons, NamesFromTheMaterialFontResolveToGlyphs) {
    for (const char* name :
         {"search", "search_off", "clear", "menu", "arrow_back", "auto_awesome", "download"}) {
        const QString glyph = ui::iconGlyph(name);
        ASSERT_FALSE(glyph.isEmpty()) << name;
        // The glyph must exist in the font that iconFont returns, not merely map to some code
        // point.
        EXPECT_TRUE(QFontMetricsF(ui::iconFont(24)).inFontUcs4(glyph.toUcs4().first())) << name;
    }
    EXPECT_EQ(ui::iconGlyph("search"), QString(QChar(0xE8B6)));
    // An unknown name gives an empty string rather than a fallback glyph.
    EXPECT_TRUE(ui::iconGlyph("no_such_icon").isEmpty());
}

TEST(Icons, AnIconButtonCarriesItsTooltipAndClicks) {
    ui::IconButton button("clear", "Clear search", 20);
    EXPECT_EQ(button.toolTip(), "Clear search");
    // An icon size of 20 still gives a 36 by 36 hint, so the button adds 16 pixels around the
    // glyph in each direction.
    EXPECT_EQ(button.sizeHint(), QSize(36, 36));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // From the keyboard, and named for assistive technology by its tooltip.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&button, key);
    // One mouse click plus Space, Return and Enter make four clicks in all.
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_NE(button.focusPolicy() & Qt::TabFocus, 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Clear search");

    ui::Icon unknown("no_such_icon", 24);
    unknown.show();
    unknown.repaint();  // draws nothing, and does not fail
    EXPECT_EQ(unknown.sizeHint(), QSize(24, 24));
}

}  // namespace
