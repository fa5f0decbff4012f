/*
 * Builds an offscreen shell titled with the app theme and a home page named "page", sized 800 by
 * 700 and shown, then gives tests its navigator, that first page, a second pushed page and a tap
 * outside whatever is on top.
 */
#include "shown_page.h"

#include <gtest/gtest.h>

#include <QTest>

#include "frame/app_theme.h"
#include "state/navigator.h"
#include "state/route.h"
#include "test_application.h"

ShownPage::ShownPage() {
    testApplication();
    state::AppShellConfig config;
    config.title = "Morphello";
    config.theme = morphello::appTheme();
    config.home = [] {
        auto* page = new QWidget;
        page->setObjectName("page");
        return page;
    };
    m_shell = std::make_unique<state::AppShell>(std::move(config));
    m_shell->resize(800, 700);
    m_shell->show();
    processEventsFor(0);
}

ShownPage::~ShownPage() = default;

state::Navigator* ShownPage::navigator() const {
    return m_shell->navigator();
}

// The first route's content, so this stays the home page whatever is pushed above it.
QWidget* ShownPage::page() const {
    return navigator()->routes().first()->content();
}

QWidget* ShownPage::pushPage() {
    state::Route* route = navigator()->push([] {
        auto* page = new QWidget;
        page->setObjectName("secondPage");
        return page;
    });
    processEventsFor(0);
    // processEventsFor ran first, so the pushed route has built its content by the time it is
    // returned.
    return route->content();
}

void ShownPage::tapOutside() {
    const QPoint corner(5, 5);
    // childAt finds the topmost widget at the navigator's (5, 5), and the point is mapped into
    // that widget's coordinates for the click.
    QWidget* outside = navigator()->childAt(corner);
    ASSERT_NE(outside, nullptr);
    QTest::mouseClick(outside, Qt::LeftButton, {}, outside->mapFrom(navigator(), corner));
    processEventsFor(0);
}
