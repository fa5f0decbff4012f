/*
 * Tests the saved dialog on a page's navigator: its texts, its two-second self-close driven by the
 * fake clock, its Done button by mouse and keyboard, and what its timer does when the dialog is
 * closed early, covered by another route, or outlives its calling page. Each case starts from a
 * fresh ShownPage whose navigator holds one page, so a depth of 2 means the dialog is up and 1
 * means it has gone.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "fake_clock.h"
#include "frame/action_button.h"
#include "frame/saved_dialog.h"
#include "shown_page.h"
#include "state/dialogs.h"
#include "state/navigator.h"
#include "state/route.h"
#include "test_application.h"

using namespace std::chrono_literals;
using morphello::showSavedDialog;

namespace {

// The clock member is declared before the window, so the fake clock is installed before the shell
// is built; TearDown removes it after every case.
class SavedDialog : public testing::Test {
protected:
    void TearDown() override { FakeClock::uninstall(); }
    // Returns the top route's content only when it is the saved dialog, found by its object name,
    // and null otherwise, so a sheet or a bare page on top never passes for it.
    QWidget* dialog() const {
        state::Route* top = window.navigator()->currentRoute();
        QWidget* content = top ? top->content() : nullptr;
        return content && content->objectName() == "savedDialog" ? content : nullptr;
    }
    FakeClock& clock = FakeClock::install();
    ShownPage window;
};

}  // namespace

TEST_F(SavedDialog, leftAloneItClosesItselfAfterTwoSeconds) {
    showSavedDialog(window.page());
    // Even with 0 ms, processEventsFor runs at least ten passes, so the pushed route and its
    // content exist before the depth is read.
    processEventsFor(0);
    ASSERT_EQ(window.navigator()->depth(), 2);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel*>("savedDialogTitle")->text(), "Download complete");
    EXPECT_EQ(dialog()->findChild<QLabel*>("savedDialogMessage")->text(),
              "Your image has been saved to the Downloads folder.");
    // The edge of the timer: at 1999 ms the dialog is still up, and one more millisecond closes
    // it.
    clock.advance(1999ms);
    EXPECT_EQ(window.navigator()->depth(), 2);
    clock.advance(1ms);
    EXPECT_EQ(window.navigator()->depth(), 1);
}

// After Done closes the dialog at 1 s, its timer must not pop whatever route is on top when its 2
// s come due.
TEST_F(SavedDialog, closedByDoneAtOneSecondNothingElseIsClosedLater) {
    showSavedDialog(window.page(), "Your converted PDF pages were saved as a ZIP file.");
    processEventsFor(0);
    EXPECT_EQ(dialog()->findChild<QLabel*>("savedDialogMessage")->text(),
              "Your converted PDF pages were saved as a ZIP file.");
    clock.advance(1000ms);
    QTest::mouseClick(dialog()->findChild<morphello::ActionButton*>("savedDialogDone"), Qt::LeftButton);
    processEventsFor(0);
    ASSERT_EQ(window.navigator()->depth(), 1);
    // Another dialog comes up on the same navigator before the first one's timer is due.
    state::showDialog(window.page(), [] { return new QWidget; });
    ASSERT_EQ(window.navigator()->depth(), 2);
    // This is 6 s after the first dialog opened; had its timer popped the top route, the plain
    // dialog would be gone and the depth would be 1.
    clock.advance(5000ms);
    EXPECT_EQ(window.navigator()->depth(), 2);
}

// The first dialog opens at 0 ms and is covered at 60 ms; at 2000 ms it must close from under the
// cover, leaving the cover on top at depth 2. At 2060 ms a second saved dialog reaches its own 2 s
// and closes (depth 1), while a sheet has no timer and stays (depth 2).
TEST_F(SavedDialog, oneCoveredByAnotherRouteStillClosesItselfAfterItsTwoSeconds) {
    using Cover = std::function<void(QWidget*)>;
    const struct {
        const char* what;
        Cover cover;
        int depthAfterItsTwoSeconds;
    } cases[] = {
        {"a second saved dialog 60 ms later", [](QWidget* page) { showSavedDialog(page); }, 1},
        {"a sheet", [](QWidget* page) { state::showModalBottomSheet(page, [] { return new QWidget; }); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showSavedDialog(window.page());
        processEventsFor(0);
        // QPointer, because the route may be destroyed once it closes; a null pointer then counts
        // as not active.
        const QPointer<state::Route> first = window.navigator()->currentRoute();
        clock.advance(60ms);
        c.cover(window.page());
        processEventsFor(0);
        const QPointer<state::Route> cover = window.navigator()->currentRoute();
        ASSERT_EQ(window.navigator()->depth(), 3);
        // 60 + 1940 = 2000 ms since the first dialog opened.
        clock.advance(1940ms);
        EXPECT_FALSE(first && first->isActive()) << "the covered dialog closed at its 2 s";
        EXPECT_EQ(window.navigator()->depth(), 2);
        EXPECT_EQ(window.navigator()->currentRoute(), cover) << "what covers it stays";
        // 2060 ms: 2 s since the cover opened.
        clock.advance(60ms);
        EXPECT_EQ(window.navigator()->depth(), c.depthAfterItsTwoSeconds);
        while (window.navigator()->depth() > 1) window.navigator()->pop();
        processEventsFor(0);
    }
}

TEST_F(SavedDialog, aTapOutsideDoesNotCloseIt) {
    showSavedDialog(window.page());
    processEventsFor(0);
    // The tap lands on whatever covers the navigator's corner, here the dialog's barrier, which
    // must not dismiss it.
    window.tapOutside();
    EXPECT_EQ(window.navigator()->depth(), 2);
}

// The dialog is opened from a child widget that is then deleted; at 2 s its timer must leave the
// dialog up, so it is still at depth 2.
TEST_F(SavedDialog, theTimerDoesNothingOnceTheCallingPageHasGone) {
    auto* caller = new QWidget(window.page());
    caller->show();
    showSavedDialog(caller);
    processEventsFor(0);
    delete caller;
    clock.advance(2000ms);
    EXPECT_EQ(window.navigator()->depth(), 2);
}

TEST_F(SavedDialog, itIsADialogToAssistiveTechnologyAndDoneWorksFromTheKeyboard) {
    showSavedDialog(window.page());
    processEventsFor(0);
    // The dialog panel presents itself as a Dialog named by its title and described by its
    // message.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(dialog());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role(), QAccessible::Dialog);
    EXPECT_EQ(panel->text(QAccessible::Name), "Download complete");
    EXPECT_EQ(panel->text(QAccessible::Description), "Your image has been saved to the Downloads folder.");
    auto* done = dialog()->findChild<morphello::ActionButton*>("savedDialogDone");
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(done);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Done");
    // Done takes the focus when the dialog opens, so Return alone presses it.
    EXPECT_TRUE(done->hasFocus());
    QTest::keyClick(done, Qt::Key_Return);
    processEventsFor(0);
    EXPECT_EQ(window.navigator()->depth(), 1);
}
