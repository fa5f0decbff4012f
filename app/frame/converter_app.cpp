#include "frame/converter_app.h"

#include <QLocale>

#include "frame/app_theme.h"
#include "frame/home_page.h"
#include "frame/watch_connectivity.h"
#include "state/app_shell.h"
#include "state/design_size_root.h"

namespace morphello {

QWidget* ConverterApp::build() const {
    return new state::DesignSizeRoot(QSize(360, 690), &ConverterApp::buildShell);
}

// The shell reads no size of the root, so a resize relays it out without building it again: the home
// page's state lives as long as the application.
QWidget* ConverterApp::buildShell() {
    // The subscription belongs to the shell, which lives until the interface is torn down.
    auto* connectivity = new ConnectivityWatch;
    state::AppShellConfig config;
    config.title = QStringLiteral("Morphello");
    config.theme = appTheme();
    config.home = [] { return HomePage().build(); };
    config.namedPages.insert(QStringLiteral("/home"), [] { return HomePage().build(); });
    config.supportedLocales = {QLocale(QLocale::English, QLocale::UnitedStates)};
    config.onInit = [connectivity] { connectivity->watchConnectivity(); };
    auto* shell = new state::AppShell(std::move(config));
    connectivity->setParent(shell);
    return shell;
}

}  // namespace morphello
