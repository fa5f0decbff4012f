/*
 * Builds the left navigation panel as a column of section labels and tappable entries, each
 * pairing its button with a predicate over the page shown. The constructor adds the entries in
 * display order, then calls setSelectedPage, which asks each predicate about the page and restyles
 * its NavItem. Entries that open a page hand a fixed page object to onSelectPage; the others run
 * their own callback. Lookups by label go through the buttons' accessible names.
 */
#include "frame/side_navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "frame/about_page.h"
#include "frame/constant_page.h"
#include "frame/faq_page.h"
#include "frame/support_page.h"
#include "ui/icons.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

namespace morphello {

namespace {

const QColor kPanel(0x17, 0x1C, 0x26);
const QColor kAccent(0x2B, 0xB9, 0x67);
const QColor kMuted(0x9A, 0xA3, 0xB2);
const QColor kSectionLabel(0x6B, 0x74, 0x84);

// An entry of the panel. Its selection is the panel's to set; assistive technology reads it from the
// entry's description ("Selected").
class NavItem : public ui::TapButton {
public:
    // The layout is built before the closing setSelected call, which restyles m_icon and m_label
    // and needs them to exist.
    NavItem(const QString& icon, const QString& label) {
        setObjectName(QStringLiteral("navItem"));
        setRadius(10);
        setAccessibleName(label);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        m_icon = new ui::Icon(icon, 22, kMuted);
        row->addWidget(m_icon);
        m_label = new QLabel(label);
        m_label->setObjectName(QStringLiteral("navLabel"));
        row->addWidget(m_label, 1);
        setSelected(false);
    }

    bool isSelected() const { return m_selected; }

    // Each call sets every aspect together (description, fill, icon colour, label weight and
    // colour), so the look never mixes the two states; selected means a white bold label on the
    // accent fill.
    void setSelected(bool selected) {
        m_selected = selected;
        setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
        setFill(selected ? kAccent : Qt::transparent);
        m_icon->setColor(selected ? Qt::white : kMuted);
        m_label->setFont(ui::Theme::current().font(14, selected ? 700 : 500));
        // A style sheet, not the palette: the theme's style sheet on the root would draw the label in
        // the page's text colour, dark on the dark panel.
        m_label->setStyleSheet(
            QStringLiteral("color: %1;").arg((selected ? QColor(Qt::white) : kMuted).name()));
    }

private:
    ui::Icon* m_icon;
    QLabel* m_label;
    bool m_selected = false;
};

// Matches by dynamic type, so a subclass of PageType also counts as selected.
template <class PageType>
bool isA(const Page* page) {
    return dynamic_cast<const PageType*>(page) != nullptr;
}

}  // namespace

SideNavigation::SideNavigation(std::shared_ptr<Page> selectedPage, std::function<void()> onConverters,
                               OnSelectPage onSelectPage, std::function<void()> onPrivacyPolicy,
                               std::function<void()> onRateUs, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sideNavigation"));
    setAccessibleName(QStringLiteral("Navigation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 20, 14, 16);
    column->setSpacing(4);

    // Every entry starts unselected, and the closing setSelectedPage call picks the right one. The
    // order of the add calls is the order of m_entries and of the column.
    auto add = [&](const QString& icon, const QString& label, std::function<bool(const Page*)> isSelected,
                   std::function<void()> onTap) {
        ui::TapButton* item = buildNavItem(icon, label, false, std::move(onTap));
        m_entries.push_back({item, std::move(isSelected)});
        column->addWidget(item);
    };
    // Privacy Policy and Rate Us show nothing in the content area, so their predicate is never
    // true.
    auto never = [](const Page*) { return false; };
    // The page is captured by shared pointer, so every tap hands the same page object to
    // onSelectPage.
    auto select = [onSelectPage](const std::shared_ptr<Page>& page) {
        return [onSelectPage, page] { onSelectPage(page); };
    };

    column->addWidget(buildSectionLabel(QStringLiteral("WORKSPACE")));
    // Converters is selected only when the selection is null, the catalogue view.
    add(
        QStringLiteral("grid_view"), QStringLiteral("Converters"),
        [](const Page* page) { return page == nullptr; }, std::move(onConverters));
    column->addSpacing(14);
    column->addWidget(buildSectionLabel(QStringLiteral("INFORMATION")));
    add(QStringLiteral("privacy_tip"), QStringLiteral("Privacy Policy"), never, std::move(onPrivacyPolicy));
    add(QStringLiteral("reviews"), QStringLiteral("Rate Us"), never, std::move(onRateUs));
    add(QStringLiteral("help"), QStringLiteral("FAQ"), isA<FaqPage>, select(constantPage<FaqPage>()));
    add(QStringLiteral("support_agent"), QStringLiteral("Support"), isA<SupportPage>,
        select(constantPage<SupportPage>()));
    add(QStringLiteral("info"), QStringLiteral("About Us"), isA<AboutPage>,
        select(constantPage<AboutPage>()));
    column->addStretch(1);

    auto* version = new QLabel(QStringLiteral("V1.0.0.1"));
    version->setObjectName(QStringLiteral("version"));
    version->setFont(ui::Theme::current().font(12, 500));
    QPalette palette = version->palette();
    palette.setColor(QPalette::WindowText, kMuted);
    version->setPalette(palette);
    column->addWidget(version, 0, Qt::AlignHCenter);

    // Applies the initial selection now that every entry is in m_entries.
    setSelectedPage(selectedPage);
}

// For example a window of 1100 gives 248, and one of 1099 gives 216.
int SideNavigation::panelWidth(int windowWidth) {
    return windowWidth >= 1100 ? 248 : 216;
}

void SideNavigation::setSelectedPage(const std::shared_ptr<Page>& page) {
    // The static_cast holds because every button in m_entries was made as a NavItem by
    // buildNavItem. A null page selects only Converters.
    for (const Entry& entry : m_entries)
        static_cast<NavItem*>(entry.button)->setSelected(entry.isSelected(page.get()));
}

// False both when no entry carries that label and when the entry exists but is not selected.
bool SideNavigation::isSelected(const QString& label) const {
    const ui::TapButton* item = entry(label);
    return item && static_cast<const NavItem*>(item)->isSelected();
}

ui::TapButton* SideNavigation::entry(const QString& label) const {
    for (const Entry& entry : m_entries) {
        // The first entry whose accessible name equals label wins; those names are the labels set
        // in NavItem's constructor.
        if (entry.button->accessibleName() == label) return entry.button;
    }
    return nullptr;
}

void SideNavigation::paintEvent(QPaintEvent*) {
    // Fills the whole rect with the panel colour on every paint, so the entries and labels sit on
    // it.
    QPainter(this).fillRect(rect(), kPanel);
}

QWidget* SideNavigation::buildSectionLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("sectionLabel"));
    QFont font = ui::Theme::current().font(11, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kSectionLabel);
    label->setPalette(palette);
    label->setContentsMargins(12, 6, 12, 6);
    return label;
}

ui::TapButton* SideNavigation::buildNavItem(const QString& icon, const QString& label, bool selected,
                                            std::function<void()> onTap) {
    auto* item = new NavItem(icon, label);
    // Applied on top of the unselected state the NavItem constructor already set.
    item->setSelected(selected);
    // The connection has this as its context, so the lambda stops being called once the panel is
    // destroyed.
    connect(item, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return item;
}

}  // namespace morphello
