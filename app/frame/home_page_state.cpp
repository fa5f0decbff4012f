/*
 * Builds the home page's widgets and keeps them in step with four reactive values: the selected
 * page, the visible entries, the query and the wide flag. The constructor turns the catalogue rows
 * into entries, then builds the side navigation, the catalogue and the scaffold, and only then
 * lays them out. Typing runs applySearch, which filters the entries. A resize across 760 pixels
 * flips the wide flag and re-runs updateLayout. A tap either pushes a page over the home page or
 * goes through selectPage to updateContentArea, which swaps the catalogue for a nested navigator.
 */
#include "frame/home_page_state.h"

#include <typeinfo>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "frame/app_drawer.h"
#include "frame/card_title.h"
#include "frame/content_page_observer.h"
#include "frame/converter_grid_layout.h"
#include "frame/max_width_box.h"
#include "frame/side_navigation.h"
#include "frame/store_review.h"
#include "frame/unhandled_errors.h"
#include "state/obx.h"
#include "ui/fitted_text.h"
#include "ui/grid_view.h"
#include "ui/icons.h"
#include "ui/scaffold.h"
#include "ui/svg_picture.h"
#include "ui/tap_button.h"
#include "ui/text_field.h"
#include "ui/theme.h"

namespace morphello {

namespace {

// The catalogue never grows past this width; MaxWidthBox centres it in a wider content area.
constexpr int kCatalogueMaxWidth = 1180;
// Side margins of the header and the catalogue body, chosen by updateLayout from the wide flag.
constexpr int kWideMargin = 42;
constexpr int kNarrowMargin = 20;
// The grid's scroll bar is 8 wide and stands in the body's right margin, so the grid itself is exactly
// as wide as the body less its margins, whether there is anything to scroll or not.
constexpr int kScrollBarExtent = 8;
const QColor kMutedText(0x75, 0x75, 0x75);
const QColor kCardBorder(0xE4, 0xE6, 0xEA);

// makePage runs once per row, here, so each entry holds its page object from construction on;
// later copies of the entry share it through the shared pointer.
ConverterEntry makeEntry(const CatalogueRow& row) {
    return {row.title, row.makePage(), row.iconAsset};
}

// The colour goes in through the palette's WindowText role, which QLabel draws its text with.
QLabel* makeLabel(const QString& text, int pixelSize, int weight, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(ui::Theme::current().font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

HomePageState::HomePageState(const Catalogue& catalogue, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePage"));
    // Rows in table order, each page object made with its row.
    for (const CatalogueRow& row : catalogue.imageConverters) m_imageConverters.push_back(makeEntry(row));
    for (const CatalogueRow& row : catalogue.pdfConverters) m_pdfConverters.push_back(makeEntry(row));
    // Runs before any widget is built, so the converter region starts from the full list.
    initialize();

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sideNavigation = new SideNavigation(
        m_selectedPage.peek(), [this] { showCatalogue(); },
        [this](const std::shared_ptr<Page>& page) { selectPage(page); }, [this] { openPrivacyPolicy(); },
        [this] { rateApp(); });
    row->addWidget(m_sideNavigation);
    m_contentArea = new QWidget;
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    auto* content = new QVBoxLayout(m_contentArea);
    content->setContentsMargins(0, 0, 0, 0);
    m_catalogue = buildCatalogue();
    content->addWidget(m_catalogue);
    row->addWidget(m_contentArea, 1);

    m_scaffold = new ui::Scaffold;
    m_scaffold->setBackground(ui::Theme::current().pageBackground);
    m_scaffold->setBody(body);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_scaffold);
    // Comes last because it touches the scaffold, header, menu button and catalogue body. m_wide
    // starts false, so the first pass sets up the narrow layout with its drawer until a resize
    // says otherwise.
    updateLayout();
}

HomePageState::~HomePageState() = default;

void HomePageState::initialize() {
    m_visibleConverters.set(allConverters());
}

std::vector<ConverterEntry> HomePageState::allConverters() const {
    // Image converters come first, then PDF ones; the copy shares each entry's page object.
    std::vector<ConverterEntry> all = m_imageConverters;
    all.insert(all.end(), m_pdfConverters.begin(), m_pdfConverters.end());
    return all;
}

void HomePageState::applySearch(const QString& text) {
    // E.g. "  PNG " becomes "png" and keeps each entry whose lower-cased title contains "png";
    // blank text keeps them all.
    const QString query = text.trimmed().toLower();
    std::vector<ConverterEntry> visible;
    for (const ConverterEntry& entry : allConverters()) {
        if (query.isEmpty() || entry.title.toLower().contains(query)) visible.push_back(entry);
    }
    // The clear button follows the cleaned query, so a field holding only spaces shows no clear
    // button.
    m_query.set(query);
    m_visibleConverters.set(std::move(visible));
    m_searchField->setClearButtonVisible(!query.isEmpty());
}

void HomePageState::clearSearch() {
    // Emptying a field that holds text applies the search through its change signal; an empty field
    // signals nothing, so the search is applied here.
    if (m_searchField->text().isEmpty())
        applySearch(QString());
    else
        m_searchField->clear();
}

void HomePageState::openConverter(const ConverterEntry& entry, const OnSelect& onSelect) {
    // Wide layout: the callback (selectConverter) clears the search itself.
    if (onSelect) {
        onSelect(entry.page);
        return;
    }
    // The search is cleared even when no navigator is found, in which case nothing is pushed.
    clearSearch();
    if (state::Navigator* navigator = state::Navigator::of(this)) {
        // The page is copied so the builder keeps the page object alive for as long as the
        // navigator holds the builder.
        const std::shared_ptr<Page> page = entry.page;
        navigator->push([page] { return page->build(); });
    }
}

void HomePageState::selectConverter(const std::shared_ptr<Page>& page) {
    clearSearch();
    selectPage(page);
}

void HomePageState::showCatalogue() {
    // An empty selection: updateContentArea drops the nested navigator and shows the catalogue
    // again.
    m_selectedPage.set(nullptr);
    updateContentArea();
}

void HomePageState::selectPage(const std::shared_ptr<Page>& page) {
    m_selectedPage.set(page);
    updateContentArea();
}

void HomePageState::openPrivacyPolicy() {
    // The morphello:: qualifier reaches the free function of that name, not this member.
    reportUnhandledErrors(morphello::openPrivacyPolicy(QPointer<QWidget>(this)));
}

void HomePageState::rateApp() {
    reportUnhandledErrors(morphello::rateApp(QPointer<QWidget>(this)));
}

void HomePageState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window's width, not this widget's, decides both the panel width and the layout: e.g. 759
    // gives the narrow layout and 760 the wide one. The panel width is set on every resize, but
    // the layout is redone only when the flag flips.
    const int windowWidth = window()->width();
    m_sideNavigation->setFixedWidth(SideNavigation::panelWidth(windowWidth));
    const bool wide = windowWidth >= kWideLayoutWidth;
    if (wide != m_wide.peek()) {
        m_wide.set(wide);
        updateLayout();
    }
}

void HomePageState::updateLayout() {
    const bool wide = m_wide.peek();
    // E.g. wide: the header gets 42 at each side, and the body gets 42 left and 34 right, so that
    // the 8-wide scroll bar ends at 42. Narrow: 20, and 12 on the body's right.
    const int margin = wide ? kWideMargin : kNarrowMargin;
    m_sideNavigation->setVisible(wide);
    // The drawer exists only in the narrow layout; a window that widens takes it away.
    if (wide)
        m_scaffold->setDrawer(nullptr);
    else if (!m_scaffold->drawer())
        m_scaffold->setDrawer(AppDrawer().build());
    m_menuButton->setVisible(!wide);
    m_header->layout()->setContentsMargins(margin, 24, margin, 16);
    m_catalogueBody->layout()->setContentsMargins(margin, 0, margin - kScrollBarExtent, 0);
}

// The content area shows the catalogue, or the selected page in a nested navigator whose identity is
// the page's type: a page of another type gets a new navigator (its history goes, without a pop), one
// of the same type keeps the navigator it has.
void HomePageState::updateContentArea() {
    const std::shared_ptr<Page> page = m_selectedPage.peek();
    m_sideNavigation->setSelectedPage(page);
    // The dynamic type's name, or empty when there is no page; it is compared with the key stored
    // on the current navigator.
    const QString key = page ? QString::fromLatin1(typeid(*page).name()) : QString();
    if (m_contentNavigator && m_contentNavigator->property("pageType").toString() == key) return;
    if (m_contentNavigator) {
        // Deferred: this may run inside the navigator's own pop.
        m_contentNavigator->hide();
        m_contentNavigator->deleteLater();
        m_contentNavigator = nullptr;
    }
    // The catalogue is hidden while a page is shown, so the navigator has the content area to
    // itself.
    m_catalogue->setVisible(!page);
    if (!page) return;

    auto* navigator = new state::Navigator;
    navigator->setObjectName(QStringLiteral("contentNavigator"));
    navigator->setProperty("pageType", key);
    m_contentArea->layout()->addWidget(navigator);
    m_contentNavigator = navigator;
    // A guarded pointer: if this page is gone by the time the observer calls back, the call does
    // nothing.
    const QPointer<HomePageState> self(this);
    navigator->addObserver(std::make_unique<ContentPageObserver>([self] {
        if (self) self->showCatalogue();
    }));
    // Each push builds a fresh screen from the shared page object.
    navigator->push([page] { return page->build(); });
}

QWidget* HomePageState::buildCatalogue() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("catalogueHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setSpacing(8);
    // Shown only in the narrow layout (see updateLayout); it opens the scaffold's drawer, which
    // exists only then.
    auto* menu = new ui::IconButton(QStringLiteral("menu"));
    menu->setObjectName(QStringLiteral("menuButton"));
    menu->setAccessibleName(QStringLiteral("Open navigation menu"));
    connect(menu, &QAbstractButton::clicked, this, [this] { m_scaffold->openDrawer(); });
    m_menuButton = menu;
    header->addWidget(menu);
    QLabel* text =
        makeLabel(QStringLiteral("Choose a format and get it done in a few clicks."), 16, 700, Qt::black);
    text->setObjectName(QStringLiteral("catalogueHeaderText"));
    text->setWordWrap(true);
    header->addWidget(text, 1);
    layout->addWidget(m_header);

    m_catalogueBody = buildCatalogueBody();
    layout->addWidget(m_catalogueBody, 1);

    // E.g. in a content area 1400 wide, the column is 1180 wide and centred.
    auto* catalogue = new MaxWidthBox(column, kCatalogueMaxWidth);
    catalogue->setObjectName(QStringLiteral("catalogue"));
    return catalogue;
}

QWidget* HomePageState::buildCatalogueBody() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("catalogueBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(16);
    auto* search = new QWidget;
    auto* searchRow = new QHBoxLayout(search);
    // The body's right margin is 8 short of the side margin, so this 8 brings the field's right
    // edge into line with the grid's cards.
    searchRow->setContentsMargins(0, 0, kScrollBarExtent, 0);
    searchRow->addWidget(buildSearchField());
    layout->addWidget(search);
    // Builds the region's contents from the visible list and the wide flag, read through value()
    // where the rest of the class uses peek(). An empty list gives the empty state. Only in the
    // wide layout do the cards get a selection callback, so a tap in the narrow layout pushes
    // instead.
    auto* region = new state::Obx([this]() -> QWidget* {
        const std::vector<ConverterEntry>& entries = m_visibleConverters.value();
        if (entries.empty()) return buildEmptyState();
        OnSelect onSelect;
        if (m_wide.value()) onSelect = [this](const std::shared_ptr<Page>& page) { selectConverter(page); };
        return buildConverterGrid(entries, std::move(onSelect));
    });
    region->setObjectName(QStringLiteral("converterRegion"));
    layout->addWidget(region, 1);
    return body;
}

QWidget* HomePageState::buildSearchField() {
    m_searchField = new ui::TextField(QStringLiteral("Search converters"), QStringLiteral("search"));
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setClearTooltip(QStringLiteral("Clear search"));
    m_searchField->setClearButtonVisible(false);
    connect(m_searchField, &ui::TextField::textChanged, this, &HomePageState::applySearch);
    connect(m_searchField, &ui::TextField::clearPressed, this, &HomePageState::clearSearch);
    return m_searchField;
}

QWidget* HomePageState::buildConverterGrid(const std::vector<ConverterEntry>& entries, OnSelect onSelect) {
    // The grid hands its rule the width it has; the cards take their icon size from the same row.
    auto width = std::make_shared<int>(0);
    auto* grid = new ui::GridView(
        static_cast<int>(entries.size()),
        [this, entries, onSelect, width](int index) {
            return buildConverterCard(entries[index], converterGridLayout(*width).iconSize, onSelect);
        },
        [width](int available) {
            *width = available;
            const ConverterGridLayout layout = converterGridLayout(available);
            return ui::GridLayout{layout.columns, static_cast<int>(layout.spacing), layout.aspectRatio};
        });
    grid->setObjectName(QStringLiteral("converterGrid"));
    // The scroll bar always keeps its place (see kScrollBarExtent); with nothing to scroll it is
    // disabled, and a disabled one is not drawn.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(kScrollBarExtent));
    bar->setEnabled(false);
    // E.g. a range of 0..0, where all cards fit, disables the bar; any room to scroll enables it.
    connect(bar, &QScrollBar::rangeChanged, bar,
            [bar](int minimum, int maximum) { bar->setEnabled(maximum > minimum); });
    // The cards sit on the page's own background (a scroll area fills its content by default).
    if (QWidget* content = grid->widget()) content->setAutoFillBackground(false);
    return grid;
}

QWidget* HomePageState::buildConverterCard(const ConverterEntry& entry, double iconSize,
                                           const OnSelect& onSelect) {
    auto* card = new ui::TapButton;
    card->setObjectName(QStringLiteral("converterCard"));
    card->setFill(Qt::white);
    card->setBorderColor(kCardBorder);
    card->setRadius(16);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    // Stretches above the icon and below the title centre the pair vertically in the card.
    layout->addStretch(1);
    auto* icon = new ui::SvgPicture(entry.iconAsset, QSizeF(iconSize, iconSize));
    icon->setObjectName(QStringLiteral("cardIcon"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    // The accessible name is the same text the card shows.
    card->setAccessibleName(cardTitle(entry.title));
    auto* title = new ui::FittedText(cardTitle(entry.title), ui::Theme::current().font(15, 700));
    title->setObjectName(QStringLiteral("cardTitle"));
    layout->addWidget(title);
    layout->addStretch(1);
    connect(card, &QAbstractButton::clicked, this,
            [this, entry, onSelect] { openConverter(entry, onSelect); });
    return card;
}

QWidget* HomePageState::buildEmptyState() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(empty);
    layout->setSpacing(8);
    // Centred in the region; the right margin makes up for the scroll bar's place.
    layout->setContentsMargins(0, 0, kScrollBarExtent, 0);
    layout->addStretch(1);
    layout->addWidget(new ui::Icon(QStringLiteral("search_off"), 56, kMutedText), 0, Qt::AlignHCenter);
    QLabel* title = makeLabel(QStringLiteral("No converters found"), 16, 700, Qt::black);
    title->setObjectName(QStringLiteral("emptyStateTitle"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* hint = makeLabel(QStringLiteral("Try a different format or keyword."), 14, 400, kMutedText);
    hint->setObjectName(QStringLiteral("emptyStateHint"));
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return empty;
}

}  // namespace morphello
