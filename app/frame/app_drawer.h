#pragma once

#include <memory>

#include <QWidget>

#include "frame/page.h"

namespace ui {
class TapButton;
}

namespace morphello {

// The drawer of the home page's narrow layout: "Privacy Policy", "Rate Us", "FAQ", "Support" and
// "About Us", then the version text. The pages open over the home page on the application's
// navigator; no entry closes the drawer. The two actions report their failures through the drawer
// itself, so a drawer closed meanwhile shows no snack bar. Every entry is a button (accessible by its
// label) that Tab reaches and Space or Enter presses. UI thread only.
class AppDrawerState : public QWidget {
    Q_OBJECT
public:
    explicit AppDrawerState(QWidget* parent = nullptr);

    // 0.84 x the window's width, kept within 280 to 360.
    static int drawerWidth(int windowWidth);
    QSize sizeHint() const override;

    void openFaq();
    void openSupport();
    void openAbout();
    void openPrivacyPolicy();
    void rateApp();

    // The entry labelled `label`, or nullptr.
    ui::TapButton* entry(const QString& label) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::TapButton* buildDrawerTile(const QString& icon, void (AppDrawerState::*onTap)(),
                                   const QString& label);
    void open(const std::shared_ptr<Page>& page);
};

// The drawer as a page component: a constant without fields, whose build makes its state.
class AppDrawer {
public:
    QWidget* build() const;
};

}  // namespace morphello
