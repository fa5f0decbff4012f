/*
 * Builds the root widget from its config in a fixed order: title, locale and theme first, then a
 * margin-free layout holding the root navigator, then the snack-bar host and the home route, and
 * last onInit, which so runs on a finished shell.
 */
#include "state/app_shell.h"

#include <QVBoxLayout>

#include "state/navigator.h"
#include "state/snack_bar.h"

namespace state {

AppShell::AppShell(AppShellConfig config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName("appShell");
    setWindowTitle(m_config.title);
    if (!m_config.supportedLocales.isEmpty()) {
        // The process-wide default locale and this widget's own are both set from the first entry;
        // an empty list leaves both untouched.
        QLocale::setDefault(m_config.supportedLocales.first());
        setLocale(m_config.supportedLocales.first());
    }
    ui::applyTheme(m_config.theme, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator;
    m_navigator->setObjectName("rootNavigator");
    layout->addWidget(m_navigator);
    m_snackBars = new SnackBarHost(this);

    // The home page is pushed under the name "/".
    if (m_config.home) m_navigator->push(m_config.home, "/");
    if (m_config.onInit) m_config.onInit();
}

AppShell::~AppShell() = default;

bool AppShell::pushNamed(const QString& name) {
    auto it = m_config.namedPages.constFind(name);
    if (it == m_config.namedPages.constEnd()) return false;
    m_navigator->push(*it, name);
    return true;
}

}  // namespace state
