/*
 * Tests HomePageState, the home page that lists the converter catalogue. It covers search
 * filtering, how the grid's columns and margins follow the window width, and the switch between
 * narrow and wide layouts at 760 pixels. A tapped card's page is pushed on the root navigator when
 * narrow, or shown in a content navigator inside the home page when wide. The fixture puts the
 * home page on a root Navigator in its own window. It points rows 1 and 20 at TestPage objects
 * that count their builds, and lets events run for 20 ms after each action so the layout settles.
 */
#include "frame/home_page_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "frame/card_title.h"
#include "frame/converter_catalogue.h"
#include "image_converters/image_converter_page.h"
#include "state/navigator.h"
#include "test_application.h"
#include "ui/fitted_text.h"
#include "ui/grid_view.h"
#include "ui/icons.h"
#include "ui/svg_picture.h"
#include "ui/tap_button.h"
#include "ui/text_field.h"

using namespace morphello;

namespace {

// Pages made by the tests: each type is its own page type, and each build tells the test.
template <int N>
class TestPage : public Page {
public:
    // Runs inside build before the page's widget exists, which lets a test read the state at the
    // moment of building.
    std::function<void()> onBuild;
    int builds = 0;

    QWidget* build() override {
        ++builds;
        if (onBuild) onBuild();
        auto* screen = new QWidget;
        // The widget is named "testPage1" or "testPage2", so a test can tell which page a
        // navigator shows.
        screen->setObjectName(QStringLiteral("testPage%1").arg(N));
        return screen;
    }
};

class HomePageTest : public ::testing::Test {
protected:
    // Creates the application once for the whole suite, before any fixture makes widgets.
    static void SetUpTestSuite() { testApplication(); }

    void SetUp() override {
        // Row 1 ("PNG To JPG") and row 20 ("PDF To PNG") get test pages; the others keep their own.
        catalogue = converterCatalogue();
        // Returns the same shared object on every call, which lets tests check that a row keeps
        // one page across taps.
        catalogue.imageConverters[0].makePage = [this] { return pageA; };
        catalogue.pdfConverters[0].makePage = [this] { return pageB; };
        makeHome(1280, 720);
    }

    void makeHome(int width, int height) {
        // Replacing the unique_ptr deletes any earlier window, together with its navigator and
        // home page.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        rootNavigator = new state::Navigator;
        layout->addWidget(rootNavigator);
        // home is set only when the navigator calls this factory, so it stays null until the push
        // builds the page.
        rootNavigator->push([this] { return home = new HomePageState(catalogue); });
        window->resize(width, height);
        window->show();
        processEventsFor(20);
    }

    void resizeWindow(int width, int height = 720) {
        window->resize(width, height);
        processEventsFor(20);
    }

    void type(const QString& text) {
        QLineEdit* edit = home->searchController()->lineEdit();
        // Clears first and then types key by key, so the page sees every intermediate text as a
        // separate change.
        edit->clear();
        QTest::keyClicks(edit, text);
        processEventsFor(20);
    }

    QStringList visibleTitles() const {
        QStringList titles;
        for (const ConverterEntry& entry : home->visibleConverters()) titles << entry.title;
        return titles;
    }

    // Null while the search matches nothing, because the grid then gives way to the empty state.
    ui::GridView* grid() const { return home->findChild<ui::GridView*>(QStringLiteral("converterGrid")); }

    // The card of the visible row `index`, once the grid has made it.
    ui::TapButton* card(int index) const {
        ui::TapButton* made = nullptr;
        // Cells are made only as they come into view, so this polls until the grid has made the
        // cell. made keeps the last lookup and can still be null if the wait gives up.
        waitUntil([&] {
            ui::GridView* view = grid();
            made = view ? qobject_cast<ui::TapButton*>(view->cell(index)) : nullptr;
            return made != nullptr;
        });
        return made;
    }

    void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        processEventsFor(20);
    }

    state::Navigator* contentNavigator() const {
        return home->findChild<state::Navigator*>(QStringLiteral("contentNavigator"));
    }

    QWidget* catalogueWidget() const { return home->findChild<QWidget*>(QStringLiteral("catalogue")); }

    // Copied in SetUp with rows 1 and 20 redirected. makeHome reads it, so changing it before
    // makeHome changes the page under test.
    Catalogue catalogue;
    std::shared_ptr<TestPage<1>> pageA = std::make_shared<TestPage<1>>();
    std::shared_ptr<TestPage<2>> pageB = std::make_shared<TestPage<2>>();
    std::unique_ptr<QWidget> window;
    state::Navigator* rootNavigator = nullptr;
    HomePageState* home = nullptr;
};

QStringList allTitles() {
    QStringList titles;
    const Catalogue catalogue = converterCatalogue();
    // Image rows come before PDF rows, which is the order the grid shows them in.
    for (const auto* half : {&catalogue.imageConverters, &catalogue.pdfConverters})
        for (const CatalogueRow& row : *half) titles << row.title;
    return titles;
}

QStringList rows(std::initializer_list<int> numbers) {
    const QStringList all = allTitles();
    QStringList picked;
    // Row numbers are 1-based, so rows({3}) picks the third title, "JPG TO WEBP".
    for (int number : numbers) picked << all[number - 1];
    return picked;
}

TEST_F(HomePageTest, BuildsTheRowsAndTheirPagesOnceAndShowsThemAll) {
    EXPECT_EQ(home->imageConverters().size(), 19u);
    EXPECT_EQ(home->pdfConverters().size(), 5u);
    EXPECT_EQ(visibleTitles(), allTitles());
    EXPECT_EQ(home->imageConverters()[0].page, pageA);
    EXPECT_EQ(home->pdfConverters()[0].page, pageB);
    // The other rows hold their real pages.
    EXPECT_NE(dynamic_cast<GifToIcoPage*>(home->imageConverters()[18].page.get()), nullptr);
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->count(), 24);
    // No page is selected before any tap.
    EXPECT_EQ(home->selectedPage(), nullptr);
}

// Each case sets the whole text at once. The query is the text trimmed and lower-cased, and
// matching is by substring in table order. "png to" matches rows 1, 5, 10, 12 and 18 but not row
// 20, since "pdf to png" does not contain it. Spaces alone trim to an empty query, which shows
// every row and hides the clear button.
TEST_F(HomePageTest, SearchFiltersByTrimmedLowerCaseSubstringInTableOrder) {
    const struct {
        const char* text;
        QStringList expected;
        bool clearButton;
    } cases[] = {
        {"to", allTitles(), true},
        {"png to", rows({1, 5, 10, 12, 18}), true},
        {"  PNG To ", rows({1, 5, 10, 12, 18}), true},
        {"pdf", rows({20, 21, 22, 23, 24}), true},
        {"webp", rows({3}), true},
        {"tiff to", rows({8, 9}), true},
        {"xyz", {}, true},
        {"   ", allTitles(), false},
        {"", allTitles(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        home->searchController()->lineEdit()->setText(QString::fromLatin1(c.text));
        processEventsFor(20);
        EXPECT_EQ(visibleTitles(), c.expected);
        EXPECT_EQ(home->query(), QString::fromLatin1(c.text).trimmed().toLower());
        // The field keeps what was typed, spaces and all.
        EXPECT_EQ(home->searchController()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(home->searchController()->isClearButtonVisible(), c.clearButton);
        // No matches replaces the grid with the empty state, and any match brings the grid back
        // with one cell per match.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(grid(), nullptr);
            EXPECT_NE(home->findChild<QWidget*>(QStringLiteral("emptyState")), nullptr);
        } else {
            ASSERT_NE(grid(), nullptr);
            EXPECT_EQ(grid()->count(), c.expected.size());
            EXPECT_EQ(home->findChild<QWidget*>(QStringLiteral("emptyState")), nullptr);
        }
    }
}

TEST_F(HomePageTest, TypingSearchesOnEveryChangeWithTheWholeText) {
    type(QStringLiteral("gif to"));
    // "gif to" matches only the GIF TO rows, 14, 15 and 19.
    EXPECT_EQ(visibleTitles(), rows({14, 15, 19}));
    QTest::keyClick(home->searchController()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(home->searchController()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(home->searchController()->lineEdit(), Qt::Key_Backspace);
    processEventsFor(20);
    EXPECT_EQ(home->query(), QStringLiteral("gif"));
    // Three backspaces leave "gif", which also matches the "To GIF" rows 12, 13 and 22, so each
    // key press filters again.
    EXPECT_EQ(visibleTitles(), rows({12, 13, 14, 15, 19, 22}));
}

TEST_F(HomePageTest, EmptyStateAndClearButtonShowTheirTexts) {
    type(QStringLiteral("xyz"));
    auto* empty = home->findChild<QWidget*>(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("emptyStateTitle"))->text(),
              QStringLiteral("No converters found"));
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("emptyStateHint"))->text(),
              QStringLiteral("Try a different format or keyword."));
    EXPECT_EQ(home->searchController()->lineEdit()->placeholderText(), QStringLiteral("Search converters"));

    auto* clear = home->searchController()->findChild<QAbstractButton*>(QStringLiteral("clear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Clear search"));
    // The tap empties the field, puts the cursor at 0, shows all rows again, hides the button and
    // restores the grid.
    tap(clear);
    EXPECT_EQ(home->searchController()->text(), QString());
    EXPECT_EQ(home->searchController()->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(visibleTitles(), allTitles());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_NE(grid(), nullptr);
}

TEST_F(HomePageTest, CardsShowTheirIconsAndTitlesByTheToRule) {
    // At 2000 pixels high all 24 cards are in view, so card() finds each one.
    resizeWindow(1280, 2000);  // every card in view, so every card is made
    ASSERT_NE(grid(), nullptr);
    const QStringList titles = allTitles();
    const std::vector<ConverterEntry> entries = home->visibleConverters();
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        ui::TapButton* made = card(i);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->findChild<ui::FittedText*>(QStringLiteral("cardTitle"))->text(),
                  cardTitle(titles[i]));
        auto* icon = made->findChild<ui::SvgPicture*>(QStringLiteral("cardIcon"));
        EXPECT_EQ(icon->assetPath(), entries[i].iconAsset);
        EXPECT_TRUE(icon->isValid());
    }
}

TEST_F(HomePageTest, WideLayoutStartsAtExactly760) {
    const struct {
        int width;
        bool wide;
        int margin;
    } cases[] = {{760, true, 42}, {759, false, 20}, {1280, true, 42}, {500, false, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        resizeWindow(c.width);
        EXPECT_EQ(home->isWide(), c.wide);
        EXPECT_EQ(home->findChild<QWidget*>(QStringLiteral("menuButton"))->isVisible(), !c.wide);
        // The right margin holds the grid's scroll bar (8): the body's content is inset by the margin
        // on both sides.
        const QMargins margins =
            home->findChild<QWidget*>(QStringLiteral("catalogueBody"))->layout()->contentsMargins();
        EXPECT_EQ(margins.left(), c.margin);
        // The right margin is 8 less than the left, leaving room for the scroll bar: 34 when wide
        // and 12 when narrow.
        EXPECT_EQ(margins.right() + 8, c.margin);
    }
}

TEST_F(HomePageTest, NarrowHeaderHasAMenuButtonBeforeTheText) {
    resizeWindow(700);
    auto* menu = home->findChild<QAbstractButton*>(QStringLiteral("menuButton"));
    auto* text = home->findChild<QLabel*>(QStringLiteral("catalogueHeaderText"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Choose a format and get it done in a few clicks."));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_LT(menu->geometry().right(), text->geometry().left());
    EXPECT_TRUE(menu->toolTip().isEmpty());
    // The tap opens the drawer over the page, nothing else.
    tap(menu);
    // Opening the drawer pushes no route and leaves the catalogue showing.
    EXPECT_EQ(rootNavigator->depth(), 1);
    EXPECT_TRUE(catalogueWidget()->isVisible());
}

// By these numbers the side panel is 216 wide below a 1100-pixel window and 248 from 1100 up. For
// example, 1280 - 248 = 1032, less 42 on each side gives 948, which is 5 columns. 1099 - 216 - 84
// gives 799, which is 4 columns. Narrow windows have no panel, so 759 - 40 gives 719.
TEST_F(HomePageTest, GridFollowsTheBodyWidthLessItsMarginsAtTheExactBounds) {
    // w = the content area (window less the side panel, at most 1180) less the margins (42 or 20).
    const struct {
        int window;
        int w;
        int columns;
        int spacing;
        int icon;
        double aspect;
    } cases[] = {
        {1600, 1096, 5, 12, 68, 1.45},  // the catalogue stops at 1180
        {1280, 948, 5, 12, 68, 1.45},  {1232, 900, 5, 12, 68, 1.45}, {1231, 899, 4, 12, 68, 1.45},
        {1100, 768, 4, 12, 68, 1.45},  // the panel grows to 248
        {1099, 799, 4, 12, 68, 1.45},  {860, 560, 4, 12, 68, 1.45},  {859, 559, 3, 8, 48, 1.05},
        {760, 460, 3, 8, 48, 1.05},    {759, 719, 4, 12, 68, 1.45},  // narrow: no panel, margins of 20
        {600, 560, 4, 12, 68, 1.45},   {599, 559, 3, 8, 48, 1.05},   {360, 320, 3, 8, 48, 1.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // A fixed height of 900 keeps the first row of cards in view at every width.
        resizeWindow(c.window, 900);
        ui::GridView* view = grid();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->viewport()->width(), c.w);
        EXPECT_EQ(view->layout().columns, c.columns);
        EXPECT_EQ(view->layout().spacing, c.spacing);
        const QRect first = view->cellRect(0);
        // The last cell of the first row, whose right edge must reach the viewport's full width.
        const QRect last = view->cellRect(c.columns - 1);
        // The row of cards spans the whole width.
        EXPECT_EQ(first.left(), 0);
        EXPECT_EQ(last.right() + 1, c.w);
        EXPECT_NEAR(double(first.width()) / first.height(), c.aspect, 0.02);
        // The gap between the first two cells must equal the spacing exactly.
        EXPECT_EQ(view->cellRect(1).left() - first.right() - 1, c.spacing);
        ASSERT_NE(card(0), nullptr);
        EXPECT_EQ(card(0)->findChild<ui::SvgPicture*>(QStringLiteral("cardIcon"))->size(),
                  QSize(c.icon, c.icon));
        // The grid lines up with the search field above it.
        const QWidget* field = home->searchController();
        // The grid and the search field start at the same x and have the same width.
        EXPECT_EQ(view->mapTo(home, QPoint(0, 0)).x(), field->mapTo(home, QPoint(0, 0)).x());
        EXPECT_EQ(field->width(), c.w);
    }
}

TEST_F(HomePageTest, EmptyStateIsCentredInItsRegion) {
    for (int width : {1280, 600}) {
        SCOPED_TRACE(width);
        resizeWindow(width, 900);
        type(QStringLiteral("xyz"));
        auto* region = home->findChild<QWidget*>(QStringLiteral("converterRegion"));
        auto* icon = home->findChild<QWidget*>(QStringLiteral("emptyState"))->findChild<ui::Icon*>();
        auto* title = home->findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
        auto* hint = home->findChild<QLabel*>(QStringLiteral("emptyStateHint"));
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(title, nullptr);
        auto inHome = [this](const QWidget* widget) {
            return QRect(widget->mapTo(home, QPoint(0, 0)), widget->size());
        };
        const QRect block = inHome(icon).united(inHome(title)).united(inHome(hint));
        const QRect area = inHome(region);
        const QRect field = inHome(home->searchController());
        // Centred under the search field, and as far from the region's top as from its bottom.
        EXPECT_NEAR(inHome(title).center().x(), field.center().x(), 1);
        EXPECT_NEAR(inHome(hint).center().x(), field.center().x(), 1);
        // The block of icon, title and hint must have equal space above and below within its
        // region, within 2 pixels.
        EXPECT_NEAR(block.top() - area.top(), area.bottom() - block.bottom(), 2);
        // Restores the full list, so the next width starts from the grid.
        type(QString());
    }
}

TEST_F(HomePageTest, NarrowTapClearsTheSearchThenPushesTheRowsPage) {
    resizeWindow(700);
    type(QStringLiteral("jpg"));
    QString queryAtBuild = QStringLiteral("not built");
    // Records the search text at the moment the page is built, to prove the search was cleared
    // before the build rather than after.
    pageA->onBuild = [&] { queryAtBuild = home->searchController()->text(); };
    tap(card(0));  // "PNG To JPG"
    EXPECT_EQ(queryAtBuild, QString());
    EXPECT_EQ(pageA->builds, 1);
    ASSERT_EQ(rootNavigator->depth(), 2);
    EXPECT_EQ(rootNavigator->currentRoute()->content()->objectName(), QStringLiteral("testPage1"));
    // In the narrow layout the page goes on the root navigator, so the home page selects nothing.
    EXPECT_EQ(home->selectedPage(), nullptr);
    EXPECT_EQ(visibleTitles(), allTitles());

    // The page closes itself: the home page is back with the full catalogue.
    state::Navigator::of(rootNavigator->currentRoute()->content())->pop();
    processEventsFor(20);
    EXPECT_EQ(rootNavigator->depth(), 1);
    EXPECT_EQ(grid()->count(), 24);

    // The same page object is shown again on the next tap.
    tap(card(0));
    // The page object is reused but builds a new widget for each push, so the build count reaches
    // 2.
    EXPECT_EQ(pageA->builds, 2);
    EXPECT_EQ(home->imageConverters()[0].page, pageA);
}

TEST_F(HomePageTest, WideTapShowsThePageInTheContentAreaAndBackBringsTheCatalogue) {
    // Row 1 ("PNG To JPG") matches "png" and stays the first card.
    type(QStringLiteral("png"));
    tap(card(0));
    EXPECT_EQ(home->selectedPage(), pageA);
    EXPECT_EQ(home->searchController()->text(), QString());
    // In the wide layout the root navigator keeps only the home page, and the page goes into the
    // content navigator inside it.
    EXPECT_EQ(rootNavigator->depth(), 1);
    state::Navigator* content = contentNavigator();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->depth(), 1);
    EXPECT_EQ(content->currentRoute()->content()->objectName(), QStringLiteral("testPage1"));
    EXPECT_FALSE(catalogueWidget()->isVisible());

    // The page's back button pops its nearest navigator, the content area's.
    QWidget* screen = content->currentRoute()->content();
    EXPECT_EQ(state::Navigator::of(screen), content);
    state::Navigator::of(screen)->pop();
    processEventsFor(20);
    EXPECT_EQ(home->selectedPage(), nullptr);
    EXPECT_TRUE(catalogueWidget()->isVisible());
    // Popping the content navigator's only page removes the navigator and shows the full catalogue
    // again.
    EXPECT_EQ(contentNavigator(), nullptr);
    EXPECT_EQ(visibleTitles(), allTitles());
}

TEST_F(HomePageTest, ARouteClosedOverTheContentPageKeepsThePage) {
    home->selectConverter(pageA);
    processEventsFor(20);
    state::Navigator* content = contentNavigator();
    ASSERT_NE(content, nullptr);
    content->push([] { return new QWidget; });
    EXPECT_EQ(content->depth(), 2);
    // Only the pop of the content page itself closes it. Popping a route pushed above it leaves
    // the page, the navigator and the hidden catalogue as they were.
    content->pop();
    processEventsFor(20);
    EXPECT_EQ(home->selectedPage(), pageA);
    EXPECT_EQ(contentNavigator(), content);
    EXPECT_EQ(content->depth(), 1);
    EXPECT_FALSE(catalogueWidget()->isVisible());
}

TEST_F(HomePageTest, SelectingAnotherTypeReplacesTheNavigatorWithoutAPop) {
    home->selectPage(pageA);
    QPointer<state::Navigator> first = contentNavigator();
    ASSERT_NE(first, nullptr);
    first->push([] { return new QWidget; });

    // A page of the same type keeps the navigator and its history.
    home->selectPage(pageA);
    EXPECT_EQ(contentNavigator(), first.data());
    EXPECT_EQ(first->depth(), 2);

    home->selectPage(pageB);
    processEventsFor(20);
    // A page of another type, TestPage<2>, deletes the old navigator outright, as the QPointer
    // going null shows, and makes a fresh one of depth 1.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(contentNavigator(), nullptr);
    EXPECT_EQ(contentNavigator()->depth(), 1);
    EXPECT_EQ(contentNavigator()->currentRoute()->content()->objectName(), QStringLiteral("testPage2"));
    // Had the old navigator been popped, its observer would have brought the catalogue back.
    EXPECT_EQ(home->selectedPage(), pageB);

    // showCatalogue clears the selection and removes the content navigator directly.
    home->showCatalogue();
    processEventsFor(20);
    EXPECT_EQ(home->selectedPage(), nullptr);
    EXPECT_EQ(contentNavigator(), nullptr);
    EXPECT_TRUE(catalogueWidget()->isVisible());
}

TEST_F(HomePageTest, AContentPageStaysShownAcrossTheWholeWidthWhenTheWindowNarrows) {
    home->selectConverter(pageB);
    resizeWindow(700);
    EXPECT_FALSE(home->isWide());
    EXPECT_EQ(home->selectedPage(), pageB);
    ASSERT_NE(contentNavigator(), nullptr);
    EXPECT_TRUE(contentNavigator()->isVisible());
    // After narrowing, the selected page stays, and its navigator takes the full width of the home
    // page.
    EXPECT_EQ(contentNavigator()->width(), home->width());
}

TEST_F(HomePageTest, AMissingIconShowsNothingInItsPlace) {
    // Changed before makeHome, so the rebuilt page uses the missing icon.
    catalogue.imageConverters[0].iconAsset = QStringLiteral("assets/svg/NOSUCHICON.svg");
    makeHome(1280, 720);
    ui::TapButton* made = card(0);
    ASSERT_NE(made, nullptr);
    auto* icon = made->findChild<ui::SvgPicture*>(QStringLiteral("cardIcon"));
    EXPECT_FALSE(icon->isValid());
    const QImage drawn = icon->render();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) ASSERT_EQ(qAlpha(drawn.pixel(x, y)), 0);
    EXPECT_FALSE(window->grab().isNull());
    // The card's title still shows with the failed icon.
    EXPECT_EQ(made->findChild<ui::FittedText*>(QStringLiteral("cardTitle"))->text(),
              QStringLiteral("PNG to JPG"));
}

}  // namespace
