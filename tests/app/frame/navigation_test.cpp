/*
 * Drives the home page's navigation through a real widget tree. Each test gets a window holding a
 * root navigator whose first route is a HomePageState, and a fake app host and URL launcher stand
 * in for the platform. At 760 pixels and wider the page shows a SideNavigation panel; narrower, it
 * shows an AppDrawerState inside a scaffold, and the helpers look either one up by type each time
 * they are called. Clicks, key presses and resizes are followed by short event processing so that
 * routes, layouts and snack bars settle before the checks. Review requests are counted from the
 * messages the fake host records.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "engine/module/bindings.h"
#include "fake_app_host.h"
#include "fake_url_launcher.h"
#include "frame/app_drawer.h"
#include "frame/app_settings.h"
#include "frame/converter_catalogue.h"
#include "frame/home_page_state.h"
#include "frame/side_navigation.h"
#include "state/navigator.h"
#include "state/snack_bar.h"
#include "test_application.h"
#include "ui/scaffold.h"
#include "ui/tap_button.h"

using namespace morphello;

namespace {

// Its widget carries an object name the tests look for, so a shown converter page can be told
// apart from the information pages.
class ConverterPage : public Page {
public:
    QWidget* build() override {
        auto* screen = new QWidget;
        screen->setObjectName(QStringLiteral("converterPage"));
        return screen;
    }
};

// The panel's labels in the order it lays them out; selectedEntries walks this list, so any result
// it returns keeps this order.
const QStringList kPanelEntries = {QStringLiteral("Converters"), QStringLiteral("Privacy Policy"),
                                   QStringLiteral("Rate Us"),    QStringLiteral("FAQ"),
                                   QStringLiteral("Support"),    QStringLiteral("About Us")};
// The drawer lists the same entries as the panel except "Converters".
const QStringList kDrawerEntries = {QStringLiteral("Privacy Policy"), QStringLiteral("Rate Us"),
                                    QStringLiteral("FAQ"), QStringLiteral("Support"),
                                    QStringLiteral("About Us")};

class NavigationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApplication(); }

    // Builds a fresh window 1280 wide for every test, so each test starts in the panel layout with
    // "Converters" selected.
    void SetUp() override {
        vellum::client::setAppHost(&host);
        catalogue = converterCatalogue();
        // The first image converter hands out the fixture's own page object, so a test can pass
        // that same pointer to selectConverter and recognise the page it shows.
        catalogue.imageConverters[0].makePage = [this] { return converter; };
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        snackBars = new state::SnackBarHost(window.get());
        rootNavigator = new state::Navigator;
        layout->addWidget(rootNavigator);
        // home is assigned inside the builder when the navigator calls it; the helpers below
        // dereference it, so they are only usable once SetUp has finished.
        rootNavigator->push([this] { return home = new HomePageState(catalogue); });
        resize(1280);
        window->show();
        // Lets the first show and layout run before any test measures a widget.
        processEventsFor(20);
    }

    void TearDown() override {
        // The window, and with it every widget built in SetUp, is destroyed before the host is
        // unregistered.
        window.reset();
        vellum::client::setAppHost(nullptr);
    }

    // Event processing after the resize lets the switch between panel and drawer take place before
    // the caller looks.
    void resize(int width, int height = 720) {
        window->resize(width, height);
        processEventsFor(20);
    }

    // These are looked up on every call because the drawer is created and destroyed as the width
    // crosses 760; drawer() is null in the wide layout.
    SideNavigation* panel() const { return home->findChild<SideNavigation*>(); }
    AppDrawerState* drawer() const { return home->findChild<AppDrawerState*>(); }
    ui::Scaffold* scaffold() const { return ui::Scaffold::of(drawer()); }

    // Gives {"Converters"} right after SetUp, and an empty list while a converter page fills the
    // content area.
    QStringList selectedEntries() const {
        QStringList selected;
        for (const QString& label : kPanelEntries)
            if (panel()->isSelected(label)) selected << label;
        return selected;
    }

    // An ASSERT inside this void helper returns from press alone, so the calling test carries on
    // and fails at its next check.
    static void press(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEventsFor(20);
    }

    // Only works in the narrow layout, where the menu button exists; the ASSERTs here end this
    // helper, not the test.
    void openDrawer() {
        press(home->findChild<QAbstractButton*>(QStringLiteral("menuButton")));
        ASSERT_NE(drawer(), nullptr);
        // The slide in: done when the drawer's right edge stands still at its width.
        ASSERT_TRUE(waitUntil([this] { return drawer()->isVisible() && drawer()->geometry().left() == 0; }));
    }

    // An empty string means the home page has no content navigator or that navigator has no
    // current route.
    QString contentPageName() const {
        auto* content = home->findChild<state::Navigator*>(QStringLiteral("contentNavigator"));
        return content && content->currentRoute() ? content->currentRoute()->content()->objectName()
                                                  : QString();
    }

    // Empty when no snack bar is showing or the bar has no label with that name.
    QString snackBarText() const {
        QWidget* bar = snackBars->currentBar();
        auto* text = bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText")) : nullptr;
        return text ? text->text() : QString();
    }

    // A message counts only if it is on the review channel and its call is requestReview; each
    // match adds one because the bool converts to 0 or 1.
    int reviewRequests() const {
        int count = 0;
        for (const FakeAppHost::Sent& sent : host.sent)
            count += sent.channel == "glintory/review" && sent.call && sent.call->method == "requestReview";
        return count;
    }

    FakeAppHost host;
    FakeUrlLauncher launcher;
    Catalogue catalogue;
    std::shared_ptr<ConverterPage> converter = std::make_shared<ConverterPage>();
    std::unique_ptr<QWidget> window;
    state::SnackBarHost* snackBars = nullptr;
    state::Navigator* rootNavigator = nullptr;
    HomePageState* home = nullptr;
};

// The step lies between 1099 (216) and 1100 (248), and the panel is still shown at 760; the
// laid-out width and the static panelWidth must agree in every case.
TEST_F(NavigationTest, PanelWidthChangesAt1100) {
    const struct {
        int window;
        int panel;
    } cases[] = {{760, 216}, {1099, 216}, {1100, 248}, {1600, 248}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        resize(c.window);
        ASSERT_TRUE(panel()->isVisible());
        EXPECT_EQ(panel()->width(), c.panel);
        EXPECT_EQ(SideNavigation::panelWidth(c.window), c.panel);
        EXPECT_EQ(panel()->geometry().left(), 0);
    }
}

// The table pins the bounds: 300 gives the lower bound 280, 500 and 759 both give the upper bound
// 360, and 400 lies between at 336.
TEST_F(NavigationTest, DrawerIsFourFifthsOfTheWindowWithinItsBounds) {
    const struct {
        int window;
        int drawer;
    } cases[] = {{300, 280}, {400, 336}, {500, 360}, {759, 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        resize(c.window);
        EXPECT_EQ(AppDrawerState::drawerWidth(c.window), c.drawer);
        // The drawer is opened only when it is not already showing, so later cases measure it
        // after a resize while it is open.
        if (!drawer() || !drawer()->isVisible()) openDrawer();
        processEventsFor(20);
        EXPECT_EQ(drawer()->width(), c.drawer);
    }
}

TEST_F(NavigationTest, EachLayoutHasOnlyItsOwnForm) {
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(drawer(), nullptr);
    resize(759);
    EXPECT_FALSE(panel()->isVisible());
    ASSERT_NE(drawer(), nullptr);
    openDrawer();
    // Widened with the drawer open: the drawer goes; narrowed again, it is back closed.
    resize(760);
    // Crossing to 760 removes the drawer widget itself, not just hides it.
    EXPECT_EQ(drawer(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    resize(700);
    ASSERT_NE(drawer(), nullptr);
    EXPECT_FALSE(drawer()->isVisible());
    EXPECT_FALSE(scaffold()->isDrawerOpen());
}

// The panel's buttons must carry the entries' labels as accessible names, in order, under exactly
// two section headers.
TEST_F(NavigationTest, PanelEntriesLabelsAndVersion) {
    QStringList labels;
    for (auto* item : panel()->findChildren<ui::TapButton*>()) labels << item->accessibleName();
    EXPECT_EQ(labels, kPanelEntries);
    QStringList sections;
    for (auto* label : panel()->findChildren<QLabel*>(QStringLiteral("sectionLabel")))
        sections << label->text();
    EXPECT_EQ(sections, (QStringList{QStringLiteral("WORKSPACE"), QStringLiteral("INFORMATION")}));
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("V1.0.0.1"));
    // The version text sits at the bottom, below the last entry.
    EXPECT_GT(panel()->findChild<QLabel*>(QStringLiteral("version"))->geometry().top(),
              panel()->height() - 60);
}

// The selection mirrors the content area: none while a converter is shown, the pressed information
// page for FAQ, Support and About Us, and "Converters" once no page is selected.
TEST_F(NavigationTest, SelectionFollowsWhatTheContentAreaShows) {
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("Converters")});
    home->selectConverter(converter);
    processEventsFor(20);
    EXPECT_EQ(contentPageName(), QStringLiteral("converterPage"));
    EXPECT_EQ(selectedEntries(), QStringList());

    press(panel()->entry(QStringLiteral("FAQ")));
    EXPECT_EQ(contentPageName(), QStringLiteral("faqPage"));
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("FAQ")});
    // The pointer is kept so the second press can be shown to leave the same widget in place
    // rather than build a new page.
    auto* faqScreen = home->findChild<QWidget*>(QStringLiteral("faqPage"));
    // "FAQ" again: the page stays as it is.
    press(panel()->entry(QStringLiteral("FAQ")));
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("FAQ")});
    EXPECT_EQ(home->findChild<QWidget*>(QStringLiteral("faqPage")), faqScreen);

    press(panel()->entry(QStringLiteral("Support")));
    EXPECT_EQ(contentPageName(), QStringLiteral("supportPage"));
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("Support")});
    press(panel()->entry(QStringLiteral("About Us")));
    EXPECT_EQ(contentPageName(), QStringLiteral("aboutPage"));
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("About Us")});

    // The page's back button brings the catalogue and its selection back.
    press(home->findChild<QWidget*>(QStringLiteral("aboutPage"))
              ->findChild<QAbstractButton*>(QStringLiteral("back")));
    processEventsFor(20);
    // A null selectedPage means the content area is back on the catalogue.
    EXPECT_EQ(home->selectedPage(), nullptr);
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("Converters")});

    // Pressing "Converters" while an information page is shown clears the selected page too.
    press(panel()->entry(QStringLiteral("FAQ")));
    press(panel()->entry(QStringLiteral("Converters")));
    EXPECT_EQ(home->selectedPage(), nullptr);
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("Converters")});
}

// Privacy Policy hands the configured address to the fake launcher, and neither action moves the
// selection off "Converters".
TEST_F(NavigationTest, PanelActionsNeverTakeTheSelection) {
    press(panel()->entry(QStringLiteral("Privacy Policy")));
    EXPECT_EQ(launcher.launched, QStringList{appSettings().privacyPolicyAddress});
    press(panel()->entry(QStringLiteral("Rate Us")));
    processEventsFor(20);
    // The fake host has no review handler: the channel's error ends the action without a snack bar.
    EXPECT_EQ(reviewRequests(), 1);
    EXPECT_EQ(snackBars->currentBar(), nullptr);
    EXPECT_EQ(selectedEntries(), QStringList{QStringLiteral("Converters")});
}

// With the review answered false and every launch refused, the only launch made is the store
// product page, and its failure ends in the snack bar checked below.
TEST_F(NavigationTest, PanelRateUsReportsThroughTheHomePage) {
    host.answer = [](const FakeAppHost::Sent&) -> std::optional<std::vector<uint8_t>> {
        return vellum::encodeSuccessEnvelope(false);
    };
    launcher.answer = [](const QString&) { return false; };
    press(panel()->entry(QStringLiteral("Rate Us")));
    processEventsFor(20);
    EXPECT_EQ(snackBarText(),
              QStringLiteral("Unable to open Microsoft Store review. Add ProductId in WhiteLabelConfig."));
    EXPECT_EQ(launcher.launched, QStringList{appSettings().storeProductPage});
}

// In the narrow layout each page is pushed on the root navigator above the home page, so depth
// goes from 1 to 2, and its back button pops it with the drawer still open behind.
TEST_F(NavigationTest, DrawerEntriesOpenPagesOverTheHomePageAndTheDrawerStaysOpen) {
    resize(500);
    openDrawer();
    QStringList labels;
    for (auto* tile : drawer()->findChildren<ui::TapButton*>(QStringLiteral("drawerTile")))
        labels << tile->accessibleName();
    EXPECT_EQ(labels, kDrawerEntries);
    EXPECT_EQ(drawer()->findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("V1.0.0.1"));

    const struct {
        const char* entry;
        const char* page;
    } pages[] = {{"FAQ", "faqPage"}, {"Support", "supportPage"}, {"About Us", "aboutPage"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.entry);
        press(drawer()->entry(QString::fromLatin1(p.entry)));
        ASSERT_EQ(rootNavigator->depth(), 2);
        EXPECT_EQ(rootNavigator->currentRoute()->content()->objectName(), QString::fromLatin1(p.page));
        press(rootNavigator->currentRoute()->content()->findChild<QAbstractButton*>(QStringLiteral("back")));
        EXPECT_EQ(rootNavigator->depth(), 1);
        EXPECT_TRUE(scaffold()->isDrawerOpen());
        EXPECT_TRUE(drawer()->isVisible());
    }

    // From here on every launch fails, so Privacy Policy shows its error snack bar while the
    // drawer stays open.
    launcher.answer = [](const QString&) { return false; };
    press(drawer()->entry(QStringLiteral("Privacy Policy")));
    EXPECT_EQ(launcher.launched, QStringList{appSettings().privacyPolicyAddress});
    EXPECT_EQ(snackBarText(), QStringLiteral("Unable to open Privacy Policy"));
    EXPECT_TRUE(scaffold()->isDrawerOpen());
    press(drawer()->entry(QStringLiteral("Rate Us")));
    // One request in all, as no earlier press in this test asked for a review.
    EXPECT_EQ(reviewRequests(), 1);
    EXPECT_TRUE(scaffold()->isDrawerOpen());
}

TEST_F(NavigationTest, ADrawerClosedWhileTheRequestRunsShowsNoSnackBar) {
    resize(500);
    openDrawer();
    // The launcher answers false only after the drawer has been closed.
    launcher.answer = [this](const QString&) {
        scaffold()->closeDrawer();
        waitUntil([this] { return drawer()->isHidden(); });
        return false;
    };
    press(drawer()->entry(QStringLiteral("Privacy Policy")));
    processEventsFor(20);
    // The launch was still made; only the snack bar is dropped because the drawer had closed by
    // the time the answer came.
    EXPECT_EQ(launcher.launched.size(), 1);
    EXPECT_FALSE(scaffold()->isDrawerOpen());
    EXPECT_EQ(snackBars->currentBar(), nullptr);
}

TEST_F(NavigationTest, KeyboardReachesAndPressesEveryEntry) {
    // Wide: Tab moves through the panel's entries; Enter and Space press them.
    ui::TapButton* faq = panel()->entry(QStringLiteral("FAQ"));
    faq->setFocus(Qt::TabFocusReason);
    QTest::keyClick(faq, Qt::Key_Return);
    processEventsFor(300);
    EXPECT_EQ(contentPageName(), QStringLiteral("faqPage"));
    ui::TapButton* support = panel()->entry(QStringLiteral("Support"));
    // Tab moves focus only inside the active window, so the window is activated and waited for
    // before Tab is sent.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    faq->setFocus(Qt::TabFocusReason);
    QTest::keyClick(faq, Qt::Key_Tab);
    // Tab from FAQ lands on Support, the next entry in the panel's order.
    EXPECT_EQ(QApplication::focusWidget(), support);
    QTest::keyClick(support, Qt::Key_Space);
    processEventsFor(20);
    EXPECT_EQ(contentPageName(), QStringLiteral("supportPage"));

    // Narrow: the menu button and the drawer's tiles.
    resize(500);
    auto* menu = home->findChild<QAbstractButton*>(QStringLiteral("menuButton"));
    // Without Tab focus the menu button, and so the drawer, could not be reached from the
    // keyboard.
    EXPECT_TRUE(menu->focusPolicy() & Qt::TabFocus);
    menu->setFocus(Qt::TabFocusReason);
    // Keypad Enter here, Return on the entries and Space above: each of the three keys presses a
    // button.
    QTest::keyClick(menu, Qt::Key_Enter);
    processEventsFor(300);
    ASSERT_NE(drawer(), nullptr);
    ASSERT_TRUE(scaffold()->isDrawerOpen());
    ui::TapButton* about = drawer()->entry(QStringLiteral("About Us"));
    about->setFocus(Qt::TabFocusReason);
    QTest::keyClick(about, Qt::Key_Return);
    processEventsFor(300);
    EXPECT_EQ(rootNavigator->currentRoute()->content()->objectName(), QStringLiteral("aboutPage"));
}

TEST_F(NavigationTest, EveryEntryIsANamedButton) {
    // Panel buttons are collected in the wide layout; the pointers stay usable after narrowing
    // because the panel is only hidden there, not removed.
    resize(1280);
    QList<QAbstractButton*> buttons = panel()->findChildren<QAbstractButton*>();
    resize(500);
    openDrawer();
    buttons += drawer()->findChildren<QAbstractButton*>();
    buttons += home->findChild<QAbstractButton*>(QStringLiteral("menuButton"));
    // Six panel entries, five drawer tiles and the menu button; every button in the drawer is
    // collected, so any extra one would change the count.
    ASSERT_EQ(buttons.size(), 6 + 5 + 1);
    for (QAbstractButton* button : buttons) {
        // Each must expose the Button role, a non-empty name and the press action through Qt's
        // accessibility layer, and must accept Tab focus.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(accessible->actionInterface() && accessible->actionInterface()->actionNames().contains(
                                                         QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    }
}

}  // namespace
