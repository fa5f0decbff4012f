#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "frame/page.h"

namespace ui {
class TapButton;
}

namespace morphello {

// The dark panel at the left of the home page's wide layout: "Converters" (back to the catalogue),
// "Privacy Policy", "Rate Us", "FAQ", "Support", "About Us", and the version text at the bottom. The
// entry of what the content area shows is selected (filled green); the information pages are
// recognised by their type, so with a converter page shown no entry is selected. It keeps no state of
// its own: the home page hands it the selection on every change. Every entry is a button (accessible
// by its label, described as "Selected" while selected) that Tab reaches and Space or Enter presses.
// UI thread only.
class SideNavigation : public QWidget {
    Q_OBJECT
public:
    using OnSelectPage = std::function<void(const std::shared_ptr<Page>& page)>;

    SideNavigation(std::shared_ptr<Page> selectedPage, std::function<void()> onConverters,
                   OnSelectPage onSelectPage, std::function<void()> onPrivacyPolicy,
                   std::function<void()> onRateUs, QWidget* parent = nullptr);

    // 248 logical pixels from a window width of 1100 on, 216 below.
    static int panelWidth(int windowWidth);

    void setSelectedPage(const std::shared_ptr<Page>& page);
    bool isSelected(const QString& label) const;
    // The entry labelled `label`, or nullptr.
    ui::TapButton* entry(const QString& label) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        ui::TapButton* button;
        std::function<bool(const Page* selected)> isSelected;
    };

    QWidget* buildSectionLabel(const QString& text);
    ui::TapButton* buildNavItem(const QString& icon, const QString& label, bool selected,
                                std::function<void()> onTap);

    std::vector<Entry> m_entries;
};

}  // namespace morphello
