/*
 * Checks that ui::Card is not exposed to accessibility as a button or as a pressable control, and
 * that it takes no keyboard focus.
 */
#include "ui/card.h"

#include <gtest/gtest.h>

#include <QAccessible>

namespace {

TEST(Card, ACardIsNoControl) {
    ui::Card card;
    card.setAccessibleName(QStringLiteral("About"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(accessible, nullptr);
    EXPECT_NE(accessible->role(), QAccessible::Button);
    // Passes when there is no action interface at all, or when there is one without the press
    // action.
    EXPECT_TRUE(!accessible->actionInterface() || !accessible->actionInterface()->actionNames().contains(
                                                      QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(card.focusPolicy(), Qt::NoFocus);
}

}  // namespace
