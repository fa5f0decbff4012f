/*
 * Checks ActionButton through its widget behaviour: when it is enabled and how its fill looks, the
 * swap of label for placeholder while loading, its default colour and height, pressing it by
 * keyboard and through accessibility, and keeping a long label inside it.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTest>

#include "frame/action_button.h"
#include "frame/upload_placeholder.h"
#include "test_application.h"

using morphello::ActionButton;

TEST(ActionButton, enabledOnlyWithACallbackAndWhileNotBusy) {
    testApplication();
    struct Case {
        const char* label;
        bool withCallback;
        bool isLoading;
        bool enabled;
    };
    // The "busy" row has a callback but is loading, so it expects the button disabled at 0.65
    // alpha, the click uncounted, and the placeholder in place of the label.
    for (const Case& c : {Case{"tappable", true, false, true}, Case{"no callback", false, false, false},
                          Case{"busy", true, true, false}}) {
        int taps = 0;
        ActionButton button({.label = "Download ZIP",
                             .backgroundColor = QColor(0x16, 0x77, 0xFF),
                             .onPressed = c.withCallback ? std::function<void()>([&] { ++taps; }) : nullptr,
                             .isLoading = c.isLoading});
        button.resize(300, 54);
        button.show();
        EXPECT_EQ(button.isEnabled(), c.enabled) << c.label;
        EXPECT_NEAR(button.fillColor().alphaF(), c.enabled ? 1.0 : 0.65, 0.01) << c.label;
        // Disabling changes only the alpha, never the colour.
        EXPECT_EQ(button.fillColor().rgb(), QColor(0x16, 0x77, 0xFF).rgb()) << c.label;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(taps, c.enabled ? 1 : 0) << c.label;
        // Busy: the animation in place of icon and label.
        EXPECT_EQ(button.findChild<morphello::UploadPlaceholder*>() != nullptr, c.isLoading) << c.label;
        EXPECT_EQ(button.findChild<QWidget*>("actionButtonLabel") != nullptr, !c.isLoading) << c.label;
    }
}

TEST(ActionButton, theDefaultsAndTheHeight) {
    testApplication();
    ActionButton button({.label = "Select Png File", .onPressed = [] {}});
    // The colour used when none is given.
    EXPECT_EQ(button.fillColor(), QColor(0x2B, 0xB9, 0x67));
    EXPECT_EQ(button.sizeHint().height(), 54);
}

TEST(ActionButton, aButtonNamedByItsLabelPressedFromTheKeyboardAndByAssistiveTechnology) {
    testApplication();
    int taps = 0;
    QWidget window;
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* button = new ActionButton({.label = "Select Png File", .onPressed = [&] { ++taps; }}, &window);
    button->move(0, 40);
    window.show();
    // The window must be active for Tab to move focus from `before` to the button.
    QApplication::setActiveWindow(&window);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus());
    // Each of the three keys presses once, so three taps.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(button, key);
    EXPECT_EQ(taps, 3);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Select Png File");
    // Qt's press action animates the click: it lands on the next turns of the event loop.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitUntil([&] { return taps == 4; }, 2000));
}

TEST(ActionButton, aLongLabelStaysOnOneLineInsideTheButton) {
    testApplication();
    // Two hundred wide glyphs are far wider than the 240-pixel button.
    ActionButton button({.label = QString(200, 'W'), .onPressed = [] {}});
    button.resize(240, 54);
    button.show();
    processEventsFor(0);
    QWidget* label = button.findChild<QWidget*>("actionButtonLabel");
    // The label's right edge stays within the button, and the button keeps its 54-pixel height.
    EXPECT_LE(label->geometry().right(), button.width());
    EXPECT_EQ(button.height(), 54);
}
