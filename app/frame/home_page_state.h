#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "frame/converter_catalogue.h"
#include "frame/converter_entry.h"
#include "frame/page.h"
#include "state/navigator.h"
#include "state/rx.h"

namespace ui {
class Scaffold;
class TextField;
}  // namespace ui

namespace morphello {

class SideNavigation;

// The home page: the catalogue of conversions as a searchable grid of cards. From 760 logical pixels
// of window width on (wide layout) the side navigation stands at its left and a tapped card's page
// replaces the catalogue in the content area, inside a nested navigator; in a narrower window (narrow
// layout) the drawer takes the side navigation's place and pages are pushed over the home page.
// Owns the catalogue rows and their page objects for its whole life. UI thread only.
class HomePageState : public QWidget {
    Q_OBJECT
public:
    // What the wide layout's cards call with their row's page (`selectConverter`).
    using OnSelect = std::function<void(const std::shared_ptr<Page>& page)>;

    static constexpr int kWideLayoutWidth = 760;

    explicit HomePageState(const Catalogue& catalogue = converterCatalogue(), QWidget* parent = nullptr);
    ~HomePageState() override;

    const std::shared_ptr<Page>& selectedPage() const { return m_selectedPage.value(); }
    const std::vector<ConverterEntry>& imageConverters() const { return m_imageConverters; }
    const std::vector<ConverterEntry>& pdfConverters() const { return m_pdfConverters; }
    const std::vector<ConverterEntry>& visibleConverters() const { return m_visibleConverters.value(); }
    const QString& query() const { return m_query.value(); }
    ui::TextField* searchController() const { return m_searchField; }
    bool isWide() const { return m_wide.peek(); }

    // Filters the cards by the field's whole text (trimmed, lower case, substring of the title).
    void applySearch(const QString& text);
    // Empties the search field and the filter.
    void clearSearch();

    // The tap on a card: in the wide layout (`onSelect` given) the page replaces the catalogue, in the
    // narrow one it is pushed over the home page; the search is cleared first.
    void openConverter(const ConverterEntry& entry, const OnSelect& onSelect);
    void selectConverter(const std::shared_ptr<Page>& page);
    // The side navigation's entries: back to the catalogue, or a page in the content area.
    void showCatalogue();
    void selectPage(const std::shared_ptr<Page>& page);
    // The side navigation's actions, reporting their failures through the home page.
    void openPrivacyPolicy();
    void rateApp();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initialize();
    QWidget* buildCatalogue();
    QWidget* buildConverterGrid(const std::vector<ConverterEntry>& entries, OnSelect onSelect);
    QWidget* buildConverterCard(const ConverterEntry& entry, double iconSize, const OnSelect& onSelect);
    QWidget* buildSearchField();
    QWidget* buildEmptyState();
    QWidget* buildCatalogueBody();
    void updateLayout();
    void updateContentArea();
    std::vector<ConverterEntry> allConverters() const;

    state::Rx<std::shared_ptr<Page>> m_selectedPage;
    std::vector<ConverterEntry> m_imageConverters;
    std::vector<ConverterEntry> m_pdfConverters;
    state::Rx<std::vector<ConverterEntry>> m_visibleConverters;
    state::Rx<QString> m_query;
    state::Rx<bool> m_wide{false};

    ui::Scaffold* m_scaffold = nullptr;
    SideNavigation* m_sideNavigation = nullptr;
    QWidget* m_contentArea = nullptr;
    QWidget* m_catalogue = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_menuButton = nullptr;
    QWidget* m_catalogueBody = nullptr;
    ui::TextField* m_searchField = nullptr;
    QPointer<state::Navigator> m_contentNavigator;
};

}  // namespace morphello
