/*
 * Tests state::SnackBarHost, which shows state::SnackBar descriptions in a window one at a time
 * and slides them in and out. quick makes a bar with a 20 ms slide so tests finish fast, and tests
 * poll with QTest::qWaitFor for a bar's position or its absence. The tests cover a new bar waiting
 * for the shown one to leave, bars queued during a slide-out, timed dismissal, the floating titled
 * layout at the top, swipe dismissal, and finding the host from any widget of its window.
 */
#include "state/snack_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

state::SnackBar quick(const QString& text, std::chrono::milliseconds duration = 5000ms) {
    state::SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    bar.slideDuration = 20ms;
    return bar;
}

// Returns an empty string when no bar is current, and "(custom)" for a bar without a
// "snackBarText" label.
QString shownText(const state::SnackBarHost& host) {
    QWidget* bar = host.currentBar();
    if (!bar) return {};
    auto* label = bar->findChild<QLabel*>("snackBarText");
    return label ? label->text() : QString("(custom)");
}

class SnackBarTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 400);
        // The host is a child of window, so it is deleted along with the window.
        host = new state::SnackBarHost(&window);
        window.show();
    }
    QWidget window;
    state::SnackBarHost* host = nullptr;
};

TEST_F(SnackBarTest, ANewSnackBarReplacesTheShownOneNeverBesideIt) {
    host->show(quick("first"));
    // A bottom edge at 400, the window height, means the bar has fully slid in at the bottom.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host->currentBar() && host->currentBar()->y() + host->currentBar()->height() == 400; },
        1000));
    QPointer<QWidget> first = host->currentBar();

    host->show(quick("second"));
    EXPECT_EQ(shownText(*host), "first") << "the first slides out before the second comes";
    // isShowing already reports false while the first bar is still current and sliding out.
    EXPECT_FALSE(host->isShowing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText(*host) == "second"; }, 1000));
    // The replaced bar is expected to go through deferred deletion, so those events are flushed
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.findChildren<QWidget*>("snackBar").size(), 1);
}

TEST_F(SnackBarTest, OnesThatComeWhileTheShownOneSlidesOutAreEachShownInTurn) {
    state::SnackBar first = quick("first");
    // A 300 ms slide-out leaves time to queue the third bar while the first is still leaving.
    first.slideDuration = 300ms;
    host->show(first);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host->currentBar() && host->currentBar()->y() + host->currentBar()->height() == 400; },
        2000));
    // The second closes the first; the third comes while the first is still sliding out.
    host->show(quick("second", 150ms));
    host->show(quick("third", 150ms));
    ASSERT_EQ(shownText(*host), "first");
    QStringList seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString now = shownText(*host);
            // Records each text the first time it appears in a run, so the list ends up with the
            // order in which bars were shown.
            if (!now.isEmpty() && (seen.isEmpty() || seen.back() != now)) seen << now;
            return seen.size() == 3 && host->currentBar() == nullptr;
        },
        3000))
        << seen.join(", ").toStdString();
    EXPECT_EQ(seen, QStringList({"first", "second", "third"}));
}

TEST_F(SnackBarTest, ASnackBarLeavesAfterItsDuration) {
    QElapsedTimer clock;
    clock.start();
    host->show(quick("brief", 150ms));
    ASSERT_TRUE(host->isShowing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentBar() == nullptr; }, 2000));
    // The bar must stay at least its 150 ms duration before it is gone.
    EXPECT_GE(clock.elapsed(), 150);
}

TEST_F(SnackBarTest, TheTitledFormAtTheTopSpansTheWindowLessItsMargins) {
    state::SnackBar bar = quick({});
    bar.title = "Error";
    bar.message = "Something failed";
    bar.position = state::SnackBar::Position::Top;
    bar.floating = true;
    host->show(bar);
    // A floating top bar settles 16 px from the top, and the checks below expect 16 px at the left
    // and a width of 600 - 32, which is a 16 px margin on each side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentBar() && host->currentBar()->y() == 16; }, 1000));
    QWidget* shown = host->currentBar();
    EXPECT_EQ(shown->findChild<QLabel*>("snackBarTitle")->text(), "Error");
    EXPECT_EQ(shown->findChild<QLabel*>("snackBarMessage")->text(), "Something failed");
    EXPECT_EQ(shown->x(), 16);
    EXPECT_EQ(shown->width(), 600 - 32);
}

TEST_F(SnackBarTest, ASwipeTowardsItsEdgeDismissesIt) {
    state::SnackBar bar = quick("swipe me");
    bar.position = state::SnackBar::Position::Top;
    bar.swipeToDismiss = true;
    host->show(bar);
    // A top bar that is not floating settles at y = 0, against the window's top edge.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentBar() && host->currentBar()->y() == 0; }, 1000));
    QWidget* shown = host->currentBar();
    // The press starts near the bar's bottom and the move goes to minus its height, an upward
    // swipe past the top edge it came from.
    const QPoint start(shown->width() / 2, shown->height() - 2);
    QTest::mousePress(shown, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), -shown->height()),
                     shown->mapToGlobal(QPointF(start.x(), -shown->height())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(shown, &move);
    QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(start.x(), -shown->height()));
    // isShowing turns false as soon as the swipe is released, before the bar has left.
    EXPECT_FALSE(host->isShowing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->currentBar() == nullptr; }, 1000));
}

TEST_F(SnackBarTest, TheHostIsFoundFromAnyWidgetOfItsWindow) {
    auto* deep = new QWidget(new QWidget(&window));
    // of finds the host from a widget two levels below the window, and gives nullptr for a widget
    // in another window.
    EXPECT_EQ(state::SnackBarHost::of(deep), host);
    QWidget elsewhere;
    EXPECT_EQ(state::SnackBarHost::of(&elsewhere), nullptr);
    state::showSnackBar(&elsewhere, quick("nowhere"));  // only a line on standard error
}

}  // namespace
