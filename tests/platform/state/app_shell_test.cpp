/*
 * Builds an AppShell from a config and checks that it applies the title, locale and window
 * background. The home page sits in a root navigator of depth one, and both that navigator and a
 * snack-bar host can be found from inside the page. onInit runs once during construction, and
 * named pages are pushed only when their name is registered.
 */
#include "state/app_shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "state/navigator.h"
#include "state/snack_bar.h"

namespace {

// The object name lets findChild locate the page inside the shell.
QLabel* named(const QString& name) {
    auto* label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

TEST(AppShell, BuildsTheRootNavigatorWithHomeAndRunsItsInitHookOnce) {
    // Animations are off so each push is finished when the call returns; they are turned back on
    // at the end.
    state::Navigator::setAnimationsEnabled(false);
    int inits = 0;
    state::AppShellConfig config;
    config.title = "Shell";
    config.theme.fontFamily = "Sans";
    config.theme.pageBackground = QColor("#F6F7F9");
    config.home = [] { return named("home"); };
    config.namedPages.insert("/other", [] { return named("other"); });
    config.supportedLocales = {QLocale(QLocale::English, QLocale::UnitedStates)};
    config.onInit = [&] { ++inits; };

    state::AppShell shell(config);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(shell.windowTitle(), "Shell");
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_EQ(shell.palette().color(QPalette::Window), QColor("#F6F7F9"));
    ASSERT_NE(shell.navigator(), nullptr);
    EXPECT_EQ(shell.navigator()->depth(), 1);
    EXPECT_EQ(state::Navigator::of(shell.findChild<QWidget*>("home")), shell.navigator());
    EXPECT_EQ(state::SnackBarHost::of(shell.findChild<QWidget*>("home")), shell.snackBars());

    EXPECT_TRUE(shell.pushNamed("/other"));
    EXPECT_FALSE(shell.pushNamed("/missing"));
    // The failed push of "/missing" changed nothing: home plus "/other" makes depth 2.
    EXPECT_EQ(shell.navigator()->depth(), 2);
    // Pushing pages does not run onInit again.
    EXPECT_EQ(inits, 1);
    state::Navigator::setAnimationsEnabled(true);
}

}  // namespace
