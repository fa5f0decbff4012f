/*
 * Tests the error snack bar shown through the shell's SnackBarHost. errorSnackBar builds the bar's
 * settings, and showErrorSnackbar and showError put one on screen. showError uses the title
 * "Error". The fixture reaches the host through ShownPage. It reads the current bar's title label
 * and counts every visible widget named "snackBar", including one still sliding out. This is how a
 * second error is shown to replace the first rather than stack on it.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "frame/error_snackbar.h"
#include "shown_page.h"
#include "state/snack_bar.h"
#include "test_application.h"

using morphello::showError;
using morphello::showErrorSnackbar;

namespace {

class ErrorSnackbar : public testing::Test {
protected:
    state::SnackBarHost* host() { return window.shell().snackBars(); }
    QString shownTitle() {
        QWidget* bar = host()->currentBar();
        // Gives an empty string both when no bar is current and when the current bar has no error
        // title.
        auto* title = bar ? bar->findChild<QLabel*>("errorSnackbarTitle") : nullptr;
        return title ? title->text() : QString();
    }
    // Snack bars on screen (leaving ones included).
    int barsOnScreen() {
        int shown = 0;
        // Visibility is counted rather than asking the host, so a bar that is still leaving counts
        // as on screen.
        for (QWidget* bar : window.shell().findChildren<QWidget*>("snackBar")) shown += bar->isVisible();
        return shown;
    }
    ShownPage window;
};

}  // namespace

TEST_F(ErrorSnackbar, itShowsTheTitleAboveTheMessageAtTheTopForThreeSeconds) {
    const state::SnackBar bar = morphello::errorSnackBar(
        "File Too Large", "Please select a file smaller than 50MB for better performance.");
    // The settings are checked on the value errorSnackBar returns, before anything is shown.
    EXPECT_EQ(bar.position, state::SnackBar::Position::Top);
    EXPECT_TRUE(bar.floating);
    EXPECT_EQ(bar.duration, std::chrono::milliseconds(3000));
    EXPECT_EQ(bar.slideDuration, std::chrono::milliseconds(1000));
    EXPECT_EQ(bar.slideCurve.type(), QEasingCurve::OutCirc);
    EXPECT_TRUE(bar.swipeToDismiss);
    EXPECT_EQ(bar.background, QColor(Qt::white));
    EXPECT_EQ(bar.border.rgb(), QColor(0xFF, 0x6F, 0x42).rgb());
    // The border's colour and its alpha of about 0.35 are checked separately, since QColor::rgb()
    // drops alpha.
    EXPECT_NEAR(bar.border.alphaF(), 0.35, 0.01);

    showErrorSnackbar("File Too Large", "Please select a file smaller than 50MB for better performance.");
    processEventsFor(0);
    QWidget* shown = host()->currentBar();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>("errorSnackbarTitle")->text(), "File Too Large");
    EXPECT_EQ(shown->findChild<QLabel*>("errorSnackbarMessage")->text(),
              "Please select a file smaller than 50MB for better performance.");
    // A top bar must have its centre in the upper half of the shell.
    EXPECT_LT(shown->geometry().center().y(), window.shell().height() / 2);
}

TEST_F(ErrorSnackbar, twoInQuickSuccessionNeverStack) {
    showErrorSnackbar("First", "one");
    showErrorSnackbar("Second", "two");
    processEventsFor(0);
    // Both calls come before any events are processed, and still only one bar is on screen.
    EXPECT_EQ(barsOnScreen(), 1);
    EXPECT_EQ(shownTitle(), "Second");
    showError("three");
    processEventsFor(0);
    EXPECT_EQ(barsOnScreen(), 1);
    // showError reuses the same host and replaces "Second", with the fixed title "Error".
    EXPECT_EQ(shownTitle(), "Error");
}

TEST_F(ErrorSnackbar, aSwipeUpwardsDismissesIt) {
    showError("Could not save");
    processEventsFor(0);
    QWidget* bar = host()->currentBar();
    ASSERT_NE(bar, nullptr);
    const QPoint start = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // The move is built by hand so that it carries the held left button, which the release below
    // completes. It goes up by a full bar height.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(0, bar->height())),
                     bar->mapToGlobal(QPointF(start - QPoint(0, bar->height()))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start - QPoint(0, bar->height()));
    processEventsFor(0);
    // After a swipe of one bar height upwards, the host has no current bar.
    EXPECT_EQ(host()->currentBar(), nullptr);
}

TEST_F(ErrorSnackbar, itIsAnAlertWithItsTexts) {
    showError("The image could not be saved: No space left on device");
    processEventsFor(0);
    QWidget* content = host()->currentBar()->findChild<QWidget*>("errorSnackbar");
    ASSERT_NE(content, nullptr);
    // The accessible name is the title and the description is the message.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(content);
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Error");
    EXPECT_EQ(accessible->text(QAccessible::Description),
              "The image could not be saved: No space left on device");
}
