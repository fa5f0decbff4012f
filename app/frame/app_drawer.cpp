/*
 * Builds the drawer: five tiles in a transparent scroll area, then a divider and the version
 * label, all on a white fill painted by paintEvent. Each tile's click is connected to a member
 * slot. The slot either pushes a page on the nearest navigator, or calls the privacy-policy or
 * rating helper with a QPointer to the drawer and passes the result to reportUnhandledErrors. The
 * FAQ and About pages are the shared instances from constantPage; Support gets a new instance on
 * every open. entry finds a tile by its accessible name.
 */
#include "frame/app_drawer.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "frame/about_page.h"
#include "frame/constant_page.h"
#include "frame/faq_page.h"
#include "frame/store_review.h"
#include "frame/support_page.h"
#include "frame/unhandled_errors.h"
#include "state/navigator.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

namespace morphello {

namespace {

const QColor kBadge(0x1E, 0x6F, 0xE8);
const QColor kVersion(0x8A, 0x91, 0x9C);
const QColor kDivider(0xE5, 0xE7, 0xEB);

// A label that cuts its text with an ellipsis to the width it gets.
class ElidedLabel : public QLabel {
public:
    // m_text keeps the full text, while QLabel's own text holds only the elided form.
    explicit ElidedLabel(const QString& text) : m_text(text) { setMinimumWidth(0); }
    // A zero minimum width lets the tile's layout narrow the label as far as it needs to.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Elides from the full text on each resize, so making the drawer wider restores the words
        // that were cut.
        setText(fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

}  // namespace

QWidget* AppDrawer::build() const {
    // Each build makes a new drawer with no parent; whoever places it takes ownership.
    return new AppDrawerState;
}

AppDrawerState::AppDrawerState(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appDrawer"));
    setAccessibleName(QStringLiteral("Menu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(0);

    auto* list = new QWidget;
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(8, 0, 8, 0);
    entries->setSpacing(2);
    entries->addWidget(buildDrawerTile(QStringLiteral("privacy_tip"), &AppDrawerState::openPrivacyPolicy,
                                       QStringLiteral("Privacy Policy")));
    entries->addWidget(
        buildDrawerTile(QStringLiteral("reviews"), &AppDrawerState::rateApp, QStringLiteral("Rate Us")));
    entries->addWidget(
        buildDrawerTile(QStringLiteral("quiz"), &AppDrawerState::openFaq, QStringLiteral("FAQ")));
    entries->addWidget(buildDrawerTile(QStringLiteral("support_agent"), &AppDrawerState::openSupport,
                                       QStringLiteral("Support")));
    entries->addWidget(
        buildDrawerTile(QStringLiteral("info"), &AppDrawerState::openAbout, QStringLiteral("About Us")));
    entries->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The drawer is white throughout: the list and its scroll area draw no background of their own.
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    // The scroll area, its viewport and the list all get the transparent palette and no auto-fill,
    // so none of them covers the white that paintEvent paints.
    for (QWidget* part : {static_cast<QWidget*>(scroll), scroll->viewport(), list}) {
        part->setPalette(clear);
        part->setAutoFillBackground(false);
    }
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(kDivider.name()));
    column->addWidget(divider);
    column->addSpacing(12);
    auto* version = new QLabel(QStringLiteral("V1.0.0.1"));
    version->setObjectName(QStringLiteral("version"));
    version->setFont(ui::Theme::current().font(12, 400));
    QPalette palette = version->palette();
    palette.setColor(QPalette::WindowText, kVersion);
    version->setPalette(palette);
    column->addWidget(version, 0, Qt::AlignHCenter);
}

int AppDrawerState::drawerWidth(int windowWidth) {
    // For example, a window 400 wide gives 336; 300 wide gives 252, raised to 280; 500 wide gives
    // 420, lowered to 360.
    return std::clamp(static_cast<int>(std::lround(0.84 * windowWidth)), 280, 360);
}

QSize AppDrawerState::sizeHint() const {
    // The width follows the window each time the hint is asked for; the height is the layout's
    // own.
    return {drawerWidth(window()->width()), QWidget::sizeHint().height()};
}

void AppDrawerState::open(const std::shared_ptr<Page>& page) {
    // Without a navigator above the drawer, nothing happens. The builder captures the shared_ptr,
    // so the page lives at least as long as that builder.
    if (state::Navigator* navigator = state::Navigator::of(this))
        navigator->push([page] { return page->build(); });
}

void AppDrawerState::openFaq() {
    // The same FaqPage object is handed over on every open.
    open(constantPage<FaqPage>());
}

void AppDrawerState::openSupport() {
    // A new SupportPage each time, unlike FAQ and About.
    open(std::make_shared<SupportPage>());
}

void AppDrawerState::openAbout() {
    open(constantPage<AboutPage>());
}

void AppDrawerState::openPrivacyPolicy() {
    // The QPointer becomes null if the drawer is destroyed before the helper finishes.
    reportUnhandledErrors(morphello::openPrivacyPolicy(QPointer<QWidget>(this)));
}

void AppDrawerState::rateApp() {
    reportUnhandledErrors(morphello::rateApp(QPointer<QWidget>(this)));
}

ui::TapButton* AppDrawerState::entry(const QString& label) const {
    // Returns the first tile with a matching accessible name, or nullptr. Labels are unique among
    // the five tiles built here.
    for (auto* tile : findChildren<ui::TapButton*>(QStringLiteral("drawerTile"))) {
        if (tile->accessibleName() == label) return tile;
    }
    return nullptr;
}

void AppDrawerState::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::white);
}

// Connects the member-function pointer with the drawer as context, so the connection ends when the
// drawer is destroyed.
ui::TapButton* AppDrawerState::buildDrawerTile(const QString& icon, void (AppDrawerState::*onTap)(),
                                               const QString& label) {
    auto* tile = new ui::TapButton;
    tile->setObjectName(QStringLiteral("drawerTile"));
    tile->setRadius(10);
    tile->setAccessibleName(label);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(16);
    // A 40-pixel square with radius 20, which draws as a blue circle holding the white icon.
    auto* badge = new ui::Card;
    badge->setColor(kBadge);
    badge->setBorderColor(Qt::transparent);
    badge->setRadius(20);
    badge->setFixedSize(40, 40);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new ui::Icon(icon, 22, Qt::white), 0, Qt::AlignCenter);
    row->addWidget(badge);
    auto* text = new ElidedLabel(label);
    text->setObjectName(QStringLiteral("drawerLabel"));
    text->setFont(ui::Theme::current().font(15, 500));
    // Stretch 1 gives the label all remaining width; anything beyond it is elided.
    row->addWidget(text, 1);
    connect(tile, &QAbstractButton::clicked, this, onTap);
    return tile;
}

}  // namespace morphello
