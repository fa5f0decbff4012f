/*
 * Tests the page stack of state::Navigator: observers told of pushes, pops and removals with the
 * route beneath, opaque pages hiding what is under them, popped pages deleted later, and lookup of
 * the nearest enclosing navigator. It also covers keyed navigators that outlive region rebuilds,
 * and dialogs and bottom sheets whose barrier covers only their navigator and keeps keyboard focus
 * and accessible presses inside the top route. Most cases switch animations off, so each change is
 * finished when the call returns.
 */
#include "state/navigator.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "state/dialogs.h"
#include "state/obx.h"
#include "state/rx.h"

namespace {

// One observer callback: its kind, the name of the route concerned and the name of the route
// beneath it; the defaulted == lets whole lists be compared.
struct Event {
    QString kind, route, previous;
    bool operator==(const Event&) const = default;
};

// Lets gtest print events in failure messages as kind(route, previous).
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.kind.toStdString() << "(" << e.route.toStdString() << ", " << e.previous.toStdString()
               << ")";
}

// A null route prints as "none", as when the first route is pushed onto an empty stack.
QString nameOf(state::Route* route) {
    return route ? route->name() : QString("none");
}

// Writes every push and pop into a list shared with the test.
struct Recorder : state::NavigatorObserver {
    // The navigator owns the recorder, so the list is shared with the test and can be read
    // whatever becomes of the recorder.
    std::shared_ptr<std::vector<Event>> events;
    explicit Recorder(std::shared_ptr<std::vector<Event>> e) : events(std::move(e)) {}
    void didPush(state::Route* r, state::Route* p) override {
        events->push_back({"push", nameOf(r), nameOf(p)});
    }
    void didPop(state::Route* r, state::Route* p) override {
        events->push_back({"pop", nameOf(r), nameOf(p)});
    }
    void didRemove(state::Route* r, state::Route* p) override {
        events->push_back({"remove", nameOf(r), nameOf(p)});
    }
};

// Each call of the builder makes a new label named after the page, so findChild can locate it.
state::WidgetBuilder page(const QString& name) {
    return [name] {
        auto* l = new QLabel(name);
        l->setObjectName(name);
        return l;
    };
}

void flush() {
    // Runs queued work such as region rebuilds and timers.
    QCoreApplication::processEvents();
    // Carries out pending deleteLater calls, which processEvents alone does not, so QPointer
    // checks can see pages and navigators go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NavigatorTest : public testing::Test {
protected:
    // Animations off for every case of the fixture and back on afterwards.
    void SetUp() override { state::Navigator::setAnimationsEnabled(false); }
    void TearDown() override { state::Navigator::setAnimationsEnabled(true); }
};

TEST_F(NavigatorTest, ObserversHearPushesAndPopsWithThePreviousRoute) {
    state::Navigator navigator;
    auto events = std::make_shared<std::vector<Event>>();
    navigator.addObserver(std::make_unique<Recorder>(events));

    navigator.push(page("home"), "home");
    // canPop is false with one route even though pop still succeeds below.
    EXPECT_FALSE(navigator.canPop());
    navigator.push(page("detail"), "detail");
    EXPECT_TRUE(navigator.canPop());
    EXPECT_EQ(navigator.currentRoute()->name(), "detail");
    EXPECT_TRUE(navigator.pop());
    EXPECT_TRUE(navigator.pop()) << "the only route can be popped too";
    // On an empty stack pop returns false and sends no event.
    EXPECT_FALSE(navigator.pop());

    // A pop reports the popped route and the one left on top; popping the last route reports
    // "none".
    const std::vector<Event> expected = {{"push", "home", "none"},
                                         {"push", "detail", "home"},
                                         {"pop", "detail", "home"},
                                         {"pop", "home", "none"}};
    EXPECT_EQ(*events, expected);
    EXPECT_EQ(navigator.depth(), 0);
}

TEST_F(NavigatorTest, OpaquePagesHideWhatIsUnderThemAndPoppedPagesAreDestroyed) {
    state::Navigator navigator;
    navigator.resize(400, 300);
    navigator.show();
    navigator.push(page("home"));
    navigator.push(page("detail"));
    QWidget* home = navigator.findChild<QWidget*>("home");
    QPointer<QWidget> detail = navigator.findChild<QWidget*>("detail");
    ASSERT_TRUE(home && detail);
    EXPECT_FALSE(home->isVisible());
    EXPECT_TRUE(detail->isVisible());
    // The page fills the whole 400x300 navigator, which is its window here.
    EXPECT_EQ(detail->window()->size(), QSize(400, 300));

    navigator.pop();
    EXPECT_TRUE(home->isVisible());
    // The popped page is deleted only once deferred deletes run.
    flush();
    EXPECT_TRUE(detail.isNull());
}

TEST_F(NavigatorTest, OfFindsTheNearestEnclosingNavigator) {
    state::Navigator outer;
    outer.push([] {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        auto* inner = new state::Navigator;
        inner->setObjectName("inner");
        inner->push(page("innerPage"));
        layout->addWidget(inner);
        layout->addWidget(page("outerPage")());
        return box;
    });
    auto* inner = outer.findChild<state::Navigator*>("inner");
    EXPECT_EQ(state::Navigator::of(outer.findChild<QWidget*>("innerPage")), inner);
    EXPECT_EQ(state::Navigator::of(outer.findChild<QWidget*>("outerPage")), &outer);
    // The search starts above the widget given, so a navigator finds the one around it, not
    // itself.
    EXPECT_EQ(state::Navigator::of(inner), &outer);
    // The outermost navigator has none around it.
    EXPECT_EQ(state::Navigator::of(&outer), nullptr);
}

TEST_F(NavigatorTest, RoutesEndOnPopAndWhenTheirNavigatorGoes) {
    auto navigator = std::make_unique<state::Navigator>();
    auto* first = navigator->push(page("a"));
    auto* second = navigator->push(page("b"));
    QSignalSpy firstEnded(first, &state::Route::ended), secondEnded(second, &state::Route::ended);
    navigator->pop();
    EXPECT_EQ(secondEnded.count(), 1);
    EXPECT_FALSE(second->isActive());
    navigator.reset();
    // The route still on the stack ends when its navigator is destroyed.
    EXPECT_EQ(firstEnded.count(), 1);
}

// The home page's content area: a region that shows a nested navigator keyed by the selected page.
struct ContentArea {
    // The region's builder reads both cells, so changing either rebuilds it.
    state::Rx<QString> selected{"first"};
    state::Rx<int> unrelated{0};
    std::shared_ptr<std::vector<Event>> events = std::make_shared<std::vector<Event>>();
    int builds = 0;
    state::Obx region{[this] {
        ++builds;
        (void)unrelated();
        const QString key = selected();
        // While the key stays the same the same navigator comes back and its history is kept, as
        // the first keyed test checks; a new key gives a new navigator, and the init callback
        // pushes its first page.
        auto* navigator =
            state::Navigator::keyed(key, [key](state::Navigator* n) { n->push(page(key), key); });
        std::vector<std::unique_ptr<state::NavigatorObserver>> observers;
        observers.push_back(std::make_unique<Recorder>(events));
        // The observers are set on each build; they all write to the one shared list.
        navigator->setObservers(std::move(observers));
        return navigator;
    }};
    // The navigator the region shows now, after any rebuild.
    state::Navigator* navigator() const { return region.findChild<state::Navigator*>(); }
};

TEST_F(NavigatorTest, AKeyedNavigatorSurvivesRebuildsWithItsKey) {
    ContentArea area;
    area.navigator()->push(page("pushedOver"), "pushedOver");
    state::Navigator* before = area.navigator();

    // A value the builder reads changes but the key does not: a second build that must hand back
    // the same navigator.
    area.unrelated = 1;
    flush();
    ASSERT_EQ(area.builds, 2);
    EXPECT_EQ(area.navigator(), before);
    EXPECT_EQ(area.navigator()->depth(), 2) << "the history is kept";
    // Visible unless the region itself is not shown.
    EXPECT_TRUE(area.navigator()->isVisible() || !area.region.isVisible());
}

TEST_F(NavigatorTest, ANewKeyReplacesTheNavigatorWithoutAPop) {
    ContentArea area;
    area.navigator()->push(page("pushedOver"), "pushedOver");
    // Cleared after the setup pushes so only what the key change causes is recorded.
    area.events->clear();
    QPointer<state::Navigator> before = area.navigator();

    area.selected = "second";
    flush();
    // The old navigator and its history are deleted.
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(area.navigator(), nullptr);
    EXPECT_EQ(area.navigator()->key(), "second");
    EXPECT_EQ(area.navigator()->depth(), 1);
    EXPECT_EQ(area.navigator()->currentRoute()->name(), "second");
    EXPECT_TRUE(area.events->empty()) << "replacing is not popping";
}

// A page built by a navigator created inside a region's builder reads pageCell, but that read is
// not counted as the region's, so changing the cell leaves the region at one build.
TEST_F(NavigatorTest, APagePushedFromARegionsBuilderDoesNotTieItsReadsToTheRegion) {
    state::Rx<int> pageCell(0);
    int regionBuilds = 0;
    state::Obx region([&] {
        ++regionBuilds;
        return state::Navigator::keyed("k", [&](state::Navigator* n) {
            n->push([&] { return new QLabel(QString::number(pageCell())); });
        });
    });
    pageCell = 1;
    flush();
    EXPECT_EQ(regionBuilds, 1);
}

TEST_F(NavigatorTest, ADialogCoversOnlyItsNavigatorAndItsBarrierDismisses) {
    QWidget window;
    window.resize(800, 600);
    auto* layout = new QHBoxLayout(&window);
    // No margins or spacing, so the navigator gets exactly the 600 pixels beside the 200-pixel
    // side panel.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* side = new QWidget;
    side->setFixedWidth(200);
    layout->addWidget(side);
    auto* content = new state::Navigator;
    layout->addWidget(content);
    content->push(page("contentPage"));
    window.show();
    QCoreApplication::processEvents();

    struct Case {
        bool dismissible;
        int depthAfterBarrierTap;
    };
    // A dismissible barrier pops the dialog when tapped, leaving depth 1; a non-dismissible one
    // leaves depth 2 and the test pops it itself.
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        state::Route* dialog = state::showDialog(content->findChild<QWidget*>("contentPage"),
                                                 [] {
                                                     auto* button = new QPushButton("OK");
                                                     button->setObjectName("ok");
                                                     button->setFixedSize(120, 40);
                                                     return button;
                                                 },
                                                 {.barrierDismissible = c.dismissible});
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(content->depth(), 2);
        auto* barrier = content->findChild<QWidget*>("modalBarrier");
        ASSERT_NE(barrier, nullptr);
        // The barrier covers only the navigator: x from 200, 600 wide, the full 600 high.
        EXPECT_EQ(QRect(barrier->mapTo(&window, QPoint(0, 0)), barrier->size()), QRect(200, 0, 600, 600));
        // Centred in the 600x600 navigator: (600 - 120) / 2 = 240 and (600 - 40) / 2 = 280.
        EXPECT_EQ(dialog->content()->geometry(), QRect(240, 280, 120, 40)) << "centred";

        QTest::mouseClick(dialog->content(), Qt::LeftButton);  // on the dialog: never dismisses
        EXPECT_EQ(content->depth(), 2);
        // (5, 5) lies on the barrier, far from the centred dialog.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(content->depth(), c.depthAfterBarrierTap) << "dismissible " << c.dismissible;
        if (content->depth() == 2) content->pop();
        // The closed dialog is deleted before the next case looks for a barrier.
        flush();
    }
}

TEST_F(NavigatorTest, ABottomSheetLiesAlongTheBottomOfItsNavigator) {
    state::Navigator navigator;
    navigator.resize(500, 400);
    navigator.push(page("home"));
    navigator.show();
    state::Route* sheet = state::showModalBottomSheet(navigator.findChild<QWidget*>("home"), [] {
        auto* w = new QLabel("sheet");
        w->setFixedHeight(120);
        return w;
    });
    ASSERT_NE(sheet, nullptr);
    const QRect r = sheet->content()->geometry();
    // QRect::bottom() is top + height - 1, so 399 is the last row of a 400-high navigator.
    EXPECT_EQ(r.bottom(), 399);
    EXPECT_EQ(r.height(), 120);
    EXPECT_TRUE(navigator.findChild<QWidget*>("home")->isVisible()) << "a sheet is not opaque";
}

// A page with two buttons, the second of them disabled by the page itself.
QWidget* pageWithButtons() {
    // The page disables its second button itself, to check that closing a modal route does not
    // enable it.
    auto* page = new QWidget;
    page->setObjectName("page");
    auto* column = new QVBoxLayout(page);
    for (const char* name : {"convert", "pageOwnDisabled"}) {
        auto* button = new QPushButton(name);
        button->setObjectName(name);
        column->addWidget(button);
    }
    page->findChild<QWidget*>("pageOwnDisabled")->setEnabled(false);
    return page;
}

QWidget* modalWithButtons(const QString& prefix) {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    // A label first, so the focus that enters the panel has to skip it to reach the first button.
    column->addWidget(new QLabel("text, no Tab stop"));
    for (const char* name : {"First", "Second"}) {
        auto* button = new QPushButton(prefix + name);
        button->setObjectName(prefix + name);
        column->addWidget(button);
    }
    return panel;
}

QString focusName() {
    // "none" when no widget has focus.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("none");
}

void pressTab(bool forward) {
    // Backtab is sent with Shift held, the way Shift+Tab arrives.
    QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// Presses `button` the way assistive technology does: through its accessible press action (which
// shows the button down at once and clicks it a moment later).
void pressAccessibly(QAbstractButton* button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    // An ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

TEST_F(NavigatorTest, AModalRouteKeepsTheKeyboardAndAssistiveTechnologyInsideIt) {
    using Show = state::Route* (*)(const QWidget*, state::WidgetBuilder, state::ModalOptions);
    const struct {
        const char* what;
        Show show;
    } cases[] = {{"dialog", &state::showDialog}, {"sheet", &state::showModalBottomSheet}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(800, 600);
        auto* row = new QHBoxLayout(&window);
        auto* side = new QPushButton("side");  // beside the navigator, not under the barrier
        side->setObjectName("side");
        row->addWidget(side);
        auto* navigator = new state::Navigator;
        row->addWidget(navigator);
        navigator->push([] { return pageWithButtons(); });
        window.show();
        // The window is made active so setFocus actually moves the focus.
        QApplication::setActiveWindow(&window);
        auto* convert = navigator->findChild<QPushButton*>("convert");
        convert->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusName(), "convert");
        // Counts real clicks on the page's button while it lies under the barrier.
        QSignalSpy pressed(convert, &QAbstractButton::clicked);

        QPointer<state::Route> modal = c.show(convert, [] { return modalWithButtons("modal"); }, {});
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(focusName(), "modalFirst") << "the focus goes into the modal route";
        // Tab goes round between the two buttons inside the modal in both directions; the label
        // never takes focus.
        for (const auto& [forward, expected] : std::vector<std::pair<bool, QString>>{{true, "modalSecond"},
                                                                                     {true, "modalFirst"},
                                                                                     {false, "modalSecond"},
                                                                                     {false, "modalFirst"}}) {
            pressTab(forward);
            EXPECT_EQ(focusName(), expected) << "Tab stays inside, going round";
        }

        // What lies under the barrier is out of reach: no focus, no press, shown as unavailable.
        EXPECT_FALSE(convert->isEnabled());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(convert)->state().disabled);
        pressAccessibly(convert);
        // The accessible press on a disabled button does not even show it down.
        EXPECT_FALSE(convert->isDown());
        QTest::keyClick(convert, Qt::Key_Space);
        EXPECT_EQ(pressed.count(), 0);
        EXPECT_TRUE(side->isEnabled()) << "only the navigator's own area is covered";

        // A second modal route on top: closing it gives the focus back to the first one's button,
        // and the page stays out of reach until the first one closes too.
        QPointer<state::Route> inner =
            state::showDialog(QApplication::focusWidget(), [] { return modalWithButtons("inner"); });
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(focusName(), "innerFirst");
        // The first modal's own content is out of reach under the second barrier.
        EXPECT_FALSE(modal->content()->isEnabled());
        navigator->pop();
        // The focus goes back to the button that had it when the second route opened.
        EXPECT_EQ(focusName(), "modalFirst");
        EXPECT_TRUE(modal->content()->isEnabled());
        // The page stays disabled while the first modal route is still open.
        EXPECT_FALSE(convert->isEnabled());

        navigator->pop();
        flush();
        EXPECT_EQ(focusName(), "convert") << "the focus goes back where it was";
        EXPECT_TRUE(convert->isEnabled());
        EXPECT_FALSE(navigator->findChild<QWidget*>("pageOwnDisabled")->isEnabled())
            << "the page's own disabled button stays disabled";
        pressAccessibly(convert);
        // Shown down at once by the accessible press, which means it is enabled and pressable
        // again.
        EXPECT_TRUE(convert->isDown()) << "pressable again";
    }
}

TEST_F(NavigatorTest, AModalRouteWhoseFocusOwnerIsGoneLeavesNoFocusInTheClosedRoute) {
    state::Navigator navigator;
    navigator.resize(400, 300);
    navigator.push([] { return pageWithButtons(); });
    navigator.show();
    QApplication::setActiveWindow(&navigator);
    auto* convert = navigator.findChild<QPushButton*>("convert");
    convert->setFocus();
    state::showDialog(convert, [] { return modalWithButtons("modal"); });
    ASSERT_EQ(focusName(), "modalFirst");
    // The widget that had focus before the dialog opened is deleted while the dialog is up.
    delete convert;
    navigator.pop();
    // With nowhere to go back to, the focus is cleared rather than left in the closed route.
    EXPECT_EQ(focusName(), "none");
}

TEST_F(NavigatorTest, ARouteTakenFromUnderTheTopLeavesTheTopAsItIs) {
    state::Navigator navigator;
    navigator.resize(400, 300);
    auto events = std::make_shared<std::vector<Event>>();
    navigator.addObserver(std::make_unique<Recorder>(events));
    navigator.push([] { return pageWithButtons(); }, "page");
    navigator.show();
    QApplication::setActiveWindow(&navigator);
    auto* convert = navigator.findChild<QPushButton*>("convert");
    convert->setFocus();
    QPointer<state::Route> under = state::showDialog(convert, [] { return modalWithButtons("under"); });
    under->setName("under");
    QPointer<state::Route> top =
        state::showDialog(QApplication::focusWidget(), [] { return modalWithButtons("top"); });
    top->setName("top");
    ASSERT_EQ(focusName(), "topFirst");

    EXPECT_TRUE(navigator.removeRoute(under));
    // A route already removed is not on the stack, so a second removal returns false.
    EXPECT_FALSE(navigator.removeRoute(under)) << "no longer on the stack";
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.currentRoute(), top);
    EXPECT_EQ(focusName(), "topFirst") << "the focus stays in the route on top";
    EXPECT_FALSE(convert->isEnabled()) << "the page stays under the top route's barrier";
    flush();
    // The removed route is deleted once deferred deletes run.
    EXPECT_TRUE(under.isNull());

    // The top route, removed, is popped; the focus goes back to where the removed one took it from.
    EXPECT_TRUE(navigator.removeRoute(top));
    EXPECT_EQ(focusName(), "convert");
    EXPECT_TRUE(convert->isEnabled());
    // The dialogs are pushed before setName, so their push events carry empty names. The removal
    // reports the route beneath "under", and the later pop of "top" reports "page" because "under"
    // is already gone.
    const std::vector<Event> expected = {{"push", "page", "none"},
                                         {"push", "", "page"},  // named after the push
                                         {"push", "", "under"},
                                         {"remove", "under", "page"},
                                         {"pop", "top", "page"}};
    EXPECT_EQ(*events, expected);
}

TEST_F(NavigatorTest, NoNavigatorMeansNoDialog) {
    QLabel orphan;
    // A widget with no navigator around it gets no dialog, only nullptr.
    EXPECT_EQ(state::showDialog(&orphan, page("d")), nullptr);
}

TEST(NavigatorAnimation, APushedPageSlidesInThenCoversTheOneBelow) {
    // This case turns animations on to see the slide itself.
    state::Navigator::setAnimationsEnabled(true);
    state::Navigator navigator;
    navigator.resize(400, 300);
    navigator.show();
    navigator.push(page("home"));
    navigator.push(page("detail"));
    QWidget* home = navigator.findChild<QWidget*>("home");
    // During the slide both pages are shown; the lower one is hidden only when the slide ends,
    // within two seconds.
    EXPECT_TRUE(home->isVisible()) << "visible while the new page slides in";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home->isVisible(); }, 2000));
    EXPECT_EQ(navigator.findChild<QWidget*>("detail")->pos(), QPoint(0, 0));

    QPointer<QWidget> detail = navigator.findChild<QWidget*>("detail");
    navigator.pop();
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // qWaitFor runs events while it polls, but deferred deletes are sent by hand here so
            // the popped page's deletion can be seen.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return detail.isNull();
        },
        2000));
}

}  // namespace
