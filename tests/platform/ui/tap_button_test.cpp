/*
 * Tests TapButton, a button whose content comes from a layout of child widgets, and the focus ring
 * drawn on controls. The first test checks the accessible role, name, focus state and press
 * action, and which keys click the button. The second checks that a ring appears when Tab brings
 * the focus but not after a mouse click. It does so both through showsFocusRing and by looking for
 * ring-coloured pixels in a grab.
 */
#include "ui/tap_button.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "ui/focus_ring.h"
#include "ui/icons.h"

namespace {

TEST(TapButton, IsANamedButtonPressedByAssistiveTechnologyAndTheKeyboard) {
    ui::TapButton button;
    auto* row = new QHBoxLayout(&button);
    row->addWidget(new QLabel(QStringLiteral("PNG to JPG")));
    button.setAccessibleName(QStringLiteral("PNG to JPG"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("PNG to JPG"));
    EXPECT_TRUE(accessible->state().focusable);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(button.isDown()) << "pressed (the click follows a moment later)";

    ui::TapButton keys;
    QSignalSpy clicked(&keys, &QAbstractButton::clicked);
    QTest::keyClick(&keys, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    // Space clicks once, on press and release. Another key such as A leaves the count unchanged.
    QTest::keyClick(&keys, Qt::Key_A);
    EXPECT_EQ(clicked.count(), 1);
    // A disabled button ignores Space.
    keys.setEnabled(false);
    QTest::keyClick(&keys, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        ui::TapButton entered;
        // Only the press is sent for Return and Enter, so the button is checked as held down
        // rather than by a click count.
        QTest::keyPress(&entered, key);
        EXPECT_TRUE(entered.isDown()) << "pressed with the animation of a click";
    }
}

// The ring's colour: a strongly blue pixel, seen on a white fill.
bool hasRingPixels(const QImage& image) {
    // Scans every pixel for a strong blue with low red and green. White fill and black glyph
    // pixels never match, so any hit must come from the ring.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 80 && c.green() < 140) return true;
        }
    return false;
}

// Each control that takes a tap shows the ring when the keyboard brought the focus, not on a click.
TEST(FocusRing, ShownWhenTabBringsTheFocusAndNotAfterAClick) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* first = new ui::TapButton;
    // A white fill gives the pixel scan a background that cannot match the ring colour.
    first->setFill(Qt::white);
    first->setRadius(12);
    first->setFixedSize(120, 60);
    auto* icon = new ui::IconButton(QStringLiteral("close"), QStringLiteral("Close"), 24, Qt::black);
    row->addWidget(first);
    row->addWidget(icon);
    window.show();
    QApplication::setActiveWindow(&window);

    const struct {
        QWidget* control;
        const char* what;
    } controls[] = {{first, "tap button"}, {icon, "icon button"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        // The other control takes focus first, so that the Tab lands on the control under test
        // with a Tab reason.
        QWidget* other = c.control == first ? static_cast<QWidget*>(icon) : first;
        other->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(c.control->hasFocus());
        EXPECT_TRUE(ui::showsFocusRing(c.control));
        EXPECT_TRUE(hasRingPixels(c.control->grab().toImage()));

        // Clicking the other control and then this one moves focus by mouse. The setFocus call
        // with MouseFocusReason makes sure the last reason is a mouse one.
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(c.control, Qt::LeftButton);
        c.control->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(ui::showsFocusRing(c.control)) << "a click brings no ring";
        EXPECT_FALSE(hasRingPixels(c.control->grab().toImage()));
    }
}

}  // namespace
