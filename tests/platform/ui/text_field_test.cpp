/*
 * Tests TextField, a line edit with an optional leading icon and a clear button. It checks the
 * signals the field emits: textChanged with the full text after each change, and clearPressed from
 * the clear button.
 */
#include "ui/text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/icons.h"

namespace {

TEST(TextField, ReportsTheWholeTextOnEveryChangeAndClearsToTheStart) {
    ui::TextField field("Search converters", "search");
    field.show();
    QSignalSpy changed(&field, &ui::TextField::textChanged);
    EXPECT_EQ(field.lineEdit()->placeholderText(), "Search converters");
    EXPECT_NE(field.findChild<ui::Icon*>("leadingIcon"), nullptr);

    QTest::keyClicks(field.lineEdit(), "png");
    // Three typed characters give three signals, and the last one carries the whole of png.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.last().first().toString(), "png");

    field.clear();
    EXPECT_EQ(field.text(), "");
    // clear() also moves the cursor back to position 0 and reports the empty text.
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(changed.last().first().toString(), "");
}

TEST(TextField, TheClearButtonShowsOnlyWhenAskedAndReportsItsTap) {
    ui::TextField field("hint");
    field.setClearTooltip("Clear search");
    field.show();
    auto* clear = field.findChild<ui::IconButton*>("clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(field.isClearButtonVisible());
    // The clear button exists from construction but stays hidden until setClearButtonVisible(true)
    // is called.
    EXPECT_FALSE(clear->isVisible());

    field.setClearButtonVisible(true);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), "Clear search");
    QSignalSpy pressed(&field, &ui::TextField::clearPressed);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
}

}  // namespace
