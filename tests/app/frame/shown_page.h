#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "state/app_shell.h"

// A shown application window (offscreen) whose root navigator holds one page, for tests of what
// the shared components show on the nearest navigator and across the window.
class ShownPage {
public:
    ShownPage();
    ~ShownPage();
    state::AppShell& shell() { return *m_shell; }
    QWidget* page() const;
    state::Navigator* navigator() const;
    // Pushes a second page over the first; returns it.
    QWidget* pushPage();
    // A mouse tap near the navigator's top-left corner, on whatever covers it (a dialog's barrier).
    void tapOutside();

private:
    std::unique_ptr<state::AppShell> m_shell;
};
