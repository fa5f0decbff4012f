#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QWidget>

#include "state/widget_builder.h"
#include "ui/theme.h"

namespace state {

class Navigator;
class SnackBarHost;

struct AppShellConfig {
    QString title;
    ui::Theme theme;
    WidgetBuilder home;                       // the first route of the root navigator
    QMap<QString, WidgetBuilder> namedPages;  // pages reachable by name (pushNamed)
    QList<QLocale> supportedLocales;          // the first one becomes the default locale
    std::function<void()> onInit;             // runs once, when the shell is made
};

// The root of the application's interface: applies the theme, sets the title and locale, and
// holds the root navigator (with the home page as its first route) and the window's snack-bar
// host. UI thread only.
class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(AppShellConfig config, QWidget* parent = nullptr);
    ~AppShell() override;

    Navigator* navigator() const { return m_navigator; }
    SnackBarHost* snackBars() const { return m_snackBars; }
    const AppShellConfig& config() const { return m_config; }
    // Pushes the named page on the root navigator; false when the name is unknown.
    bool pushNamed(const QString& name);

private:
    AppShellConfig m_config;
    Navigator* m_navigator = nullptr;
    SnackBarHost* m_snackBars = nullptr;
};

}  // namespace state
