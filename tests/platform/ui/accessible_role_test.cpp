/*
 * Tests the accessibility helpers in ui. setAccessibleRole must make a plain QWidget report the
 * role it was given alongside its accessible name. After installAccessibleInterfaces, a scroll
 * area's interface must map children to indexes both ways, and once its scroll bars are hidden it
 * must return either nothing or a live object for any index.
 */
#include "ui/accessible_role.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

TEST(AccessibleRole, APlainWidgetIsAnnouncedWithTheRoleItWasGiven) {
    QWidget panel;
    ui::setAccessibleRole(&panel, QAccessible::Dialog);
    panel.setAccessibleName(QStringLiteral("Download complete"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Download complete"));
}

// A screen reader counts a scroll area's children, then asks for them one by one; a scroll bar
// hidden in between (the page under it changed) must leave the last index empty, not let the
// interface read past its list.
TEST(AccessibleRole, AScrollAreaAnswersForAChildThatWentAwayWithNothing) {
    // Installed before the scroll area's interface is queried.
    ui::installAccessibleInterfaces();
    QScrollArea scroll;
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QLabel(QStringLiteral("a long list"));
    // Content of 800 x 800 in a 200 x 200 area, with both policies always on, puts both scroll
    // bars in the child count.
    content->setMinimumSize(800, 800);
    scroll.setWidget(content);
    scroll.resize(200, 200);
    scroll.show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&scroll);
    ASSERT_NE(accessible, nullptr);
    const int counted = accessible->childCount();
    ASSERT_GE(counted, 3) << "the viewport and both scroll bars";
    bool viewportFound = false;
    for (int index = 0; index < counted; ++index) {
        QAccessibleInterface* child = accessible->child(index);
        ASSERT_NE(child, nullptr) << index;
        // Each child found by index must map back to that same index.
        EXPECT_EQ(accessible->indexOfChild(child), index);
        viewportFound = viewportFound || child->object() == scroll.viewport();
    }
    EXPECT_TRUE(viewportFound);

    // Hiding both bars after the count was taken makes the higher old indexes stale.
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Probes four indexes past the old count, and any child still returned must have a live
    // object.
    for (int index = 0; index <= counted + 4; ++index) {
        QAccessibleInterface* child = accessible->child(index);
        if (child) {
            EXPECT_NE(child->object(), nullptr) << index;
        }
    }
    // An index equal to the current count and a negative index are both out of range.
    EXPECT_EQ(accessible->child(accessible->childCount()), nullptr);
    EXPECT_EQ(accessible->child(-1), nullptr);
}

}  // namespace
