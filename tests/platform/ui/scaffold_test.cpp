/*
 * Tests the Scaffold page frame, its TitleBar and the theme helpers. A Scaffold takes a title bar,
 * a body and a drawer. The body sits below the bar, and the drawer slides in over both with a
 * scrim behind it that closes the drawer on a click. The TitleBar tests check that the title stays
 * centred across the whole bar whatever sits at either end, and that labels keep the width their
 * text needs. The theme test checks that applyTheme sets palette and font on a widget tree and
 * makes the theme current.
 */
#include "ui/scaffold.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ui/theme.h"

namespace {

TEST(Scaffold, TheDrawerSlidesInOverThePageAndTheScrimClosesIt) {
    ui::Scaffold page;
    page.resize(600, 500);
    auto* bar = new ui::TitleBar;
    bar->setLeading(ui::TitleBar::menuButton());
    bar->setTitle("Title");
    page.setTitleBar(bar);
    page.setBody(new QLabel("body"));
    auto* drawer = new QLabel("drawer");
    drawer->setObjectName("drawer");
    drawer->setFixedWidth(300);
    page.setDrawer(drawer);
    page.show();

    EXPECT_FALSE(drawer->isVisible());
    // The title bar takes the top 56 pixels, which leaves the body 600 by 444 of the 500 pixel
    // tall page.
    EXPECT_EQ(page.body()->geometry(), QRect(0, 56, 600, 444));
    // of() finds the Scaffold from a widget placed inside it.
    EXPECT_EQ(ui::Scaffold::of(page.body()), &page);

    page.openDrawer();
    EXPECT_TRUE(page.isDrawerOpen());
    // The drawer animates, so the test waits until it is visible and has reached x = 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->isVisible() && drawer->x() == 0; }, 2000));
    EXPECT_EQ(drawer->geometry(), QRect(0, 0, 300, 500)) << "over the title bar too";

    auto* scrim = page.findChild<QWidget*>("drawerScrim");
    ASSERT_TRUE(scrim && scrim->isVisible());
    // The click lands on the scrim to the right of the 300 pixel wide drawer.
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(500, 250));
    EXPECT_FALSE(page.isDrawerOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drawer->isVisible(); }, 2000));
}

TEST(TitleBar, TheTitleIsCentredAcrossTheWholeBar) {
    ui::TitleBar bar;
    bar.resize(400, 56);
    bar.setLeading(ui::TitleBar::backButton("Back"));
    bar.setTitle("About Us");
    bar.show();
    QWidget* title = bar.titleWidget();
    // The centre is measured against the whole 400 pixel bar, not against the space left after the
    // leading button.
    EXPECT_NEAR(title->geometry().center().x(), 200, 1);
    EXPECT_EQ(bar.leading()->objectName(), "back");
    EXPECT_EQ(bar.leading()->toolTip(), "Back");
}

TEST(TitleBar, TitleAndTrailingTextsTakeTheWidthOfTheirPresentText) {
    ui::TitleBar bar;
    bar.resize(600, 56);
    bar.setLeading(ui::TitleBar::backButton("Back"));
    auto* title = new QLabel("Current Image 1");
    bar.setTitleWidget(title);
    auto* total = new QLabel("Total 9");
    bar.addTrailing(total);
    bar.show();
    QCoreApplication::processEvents();
    // Titles of different lengths, ending back at the first one, check that the label grows and
    // shrinks with its text while its centre stays at 300, half of 600.
    for (const char* text : {"Current Image 2", "Current Image 10", "Current Image 11", "Current Image 1"}) {
        title->setText(text);
        QCoreApplication::processEvents();
        EXPECT_GE(title->width(), title->sizeHint().width()) << text;
        EXPECT_NEAR(title->geometry().center().x(), 300, 1) << text;
    }
    total->setText("Total 300");
    QCoreApplication::processEvents();
    EXPECT_GE(total->width(), total->sizeHint().width());
    // The trailing label's right edge, mapped into bar coordinates, must not go past the bar's
    // width.
    EXPECT_LE(total->mapTo(&bar, QPoint(total->width(), 0)).x(), bar.width()) << "still inside the bar";
}

TEST(Theme, ApplyingAThemeColoursPlainWidgetsAndBecomesCurrent) {
    ui::Theme theme;
    theme.fontFamily = "DejaVu Sans";
    theme.colorScheme = ui::ColorScheme::fromSeed(QColor("#2BB967"));
    theme.pageBackground = QColor("#F6F7F9");
    QWidget root;
    auto* child = new QLabel("text", &root);
    ui::applyTheme(theme, &root);
    EXPECT_EQ(ui::Theme::current().pageBackground, QColor("#F6F7F9"));
    EXPECT_EQ(child->palette().color(QPalette::Window), QColor("#F6F7F9"));
    EXPECT_EQ(child->palette().color(QPalette::WindowText), theme.colorScheme.onSurface);
    EXPECT_EQ(child->font().family(), "DejaVu Sans");
    EXPECT_EQ(theme.font(24, 700).pixelSize(), 24);
    EXPECT_EQ(theme.font(24, 700).weight(), QFont::Bold);
    // hoverColor was never set on this theme, so its default alpha is zero.
    EXPECT_EQ(ui::Theme::current().hoverColor.alpha(), 0) << "tints default to none";
}

}  // namespace
