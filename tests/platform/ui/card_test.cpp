#include "ui/card.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(Card, ATappableCardIsAButtonWhosePressActionTapsIt) {
    ui::Card card;
    card.setAccessibleName(QStringLiteral("PNG to JPG"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(accessible, nullptr);
    EXPECT_NE(accessible->role(), QAccessible::Button) << "a card that takes no tap is no button";
    EXPECT_EQ(card.focusPolicy(), Qt::NoFocus);

    card.setTappable(true);  // after the interface was made: the role follows
    QSignalSpy tapped(&card, &ui::Card::tapped);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("PNG to JPG"));
    EXPECT_TRUE(accessible->state().focusable);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tapped.count(), 1);
}

TEST(Card, EnterReturnAndSpaceTapAFocusedTappableCard) {
    ui::Card card;
    card.setTappable(true);
    EXPECT_EQ(card.focusPolicy(), Qt::StrongFocus);
    QSignalSpy tapped(&card, &ui::Card::tapped);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(&card, key);
    EXPECT_EQ(tapped.count(), 3);
    QTest::keyClick(&card, Qt::Key_A);
    EXPECT_EQ(tapped.count(), 3);

    card.setTappable(false);
    QTest::keyClick(&card, Qt::Key_Space);
    EXPECT_EQ(tapped.count(), 3);
    EXPECT_EQ(card.focusPolicy(), Qt::NoFocus);
}

}  // namespace
