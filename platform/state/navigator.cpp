#include "state/navigator.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>

#include "state/modal_barrier.h"
#include "state/obx.h"

namespace state {

namespace {
bool g_animationsEnabled = true;
}  // namespace

void NavigatorObserver::didPush(Route*, Route*) {}
void NavigatorObserver::didPop(Route*, Route*) {}
void NavigatorObserver::didRemove(Route*, Route*) {}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    setObjectName("navigator");
}

Navigator::~Navigator() {
    // Gone without a pop: observers hear nothing, but every route learns that it has ended.
    m_observers.clear();
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        Route* route = it->get();
        route->m_navigator = nullptr;
        if (!route->m_ended) {
            route->m_ended = true;
            emit route->ended();
        }
    }
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    }
    return nullptr;
}

Navigator* Navigator::keyed(const QString& key, const std::function<void(Navigator*)>& initialize) {
    QWidget* reused = detail::takeReusable([&key](QWidget* w) {
        auto* navigator = qobject_cast<Navigator*>(w);
        return navigator && navigator->m_key == key;
    });
    if (reused) return static_cast<Navigator*>(reused);
    auto* navigator = new Navigator;
    navigator->m_key = key;
    if (initialize) initialize(navigator);
    return navigator;
}

Route* Navigator::push(std::unique_ptr<Route> owned) {
    Route* route = owned.get();
    Route* previous = currentRoute();
    const bool initial = m_routes.empty();
    const bool modal = !route->opaque();
    if (modal) route->m_focusBefore = QApplication::focusWidget();
    route->m_navigator = this;
    m_routes.push_back(std::move(owned));

    QWidget* content = nullptr;
    {
        detail::BuildIsolation isolation;
        content = route->m_builder ? route->m_builder() : nullptr;
    }
    if (!content) content = new QWidget;
    route->m_content = content;
    QWidget* presentation = route->makePresentation(content);
    route->m_presentation = presentation;
    presentation->setParent(this);
    presentation->setGeometry(rect());
    presentation->show();
    presentation->raise();
    for (const auto& leaving : m_leaving) {
        if (leaving->m_presentation) leaving->m_presentation->raise();
    }

    // The first route of a navigator appears at once; later ones open with their transition,
    // and the routes under an opaque one are hidden only once it is fully shown.
    if (g_animationsEnabled && !initial) {
        route->animate(presentation, true, [self = QPointer<Navigator>(this)] {
            if (self) self->updateVisibility();
        });
    } else {
        updateVisibility();
    }
    updateReachability();
    if (modal) detail::focusFirstTabStop(content);
    for (const auto& observer : m_observers) observer->didPush(route, previous);
    return route;
}

Route* Navigator::push(WidgetBuilder page, const QString& name) {
    return push(std::make_unique<PageRoute>(std::move(page), name));
}

bool Navigator::pop() {
    if (m_routes.empty()) return false;
    retire(m_routes.end() - 1);
    return true;
}

bool Navigator::removeRoute(Route* route) {
    auto it = std::find_if(m_routes.begin(), m_routes.end(),
                           [route](const std::unique_ptr<Route>& r) { return r.get() == route; });
    if (it == m_routes.end()) return false;
    retire(it);
    return true;
}

// Takes the route at `position` off the stack, ends it, tells the observers and closes it.
void Navigator::retire(std::vector<std::unique_ptr<Route>>::iterator position) {
    const bool wasTop = position + 1 == m_routes.end();
    Route* previous = position == m_routes.begin() ? nullptr : std::prev(position)->get();
    // A modal route above that took the focus from inside this one gives it back, when it closes, to
    // where this one took it from.
    for (auto above = position + 1; above != m_routes.end(); ++above) {
        QWidget* taken = (*above)->m_focusBefore;
        QWidget* presentation = (*position)->m_presentation;
        if (taken && presentation && presentation->isAncestorOf(taken))
            (*above)->m_focusBefore = (*position)->m_focusBefore;
    }
    std::unique_ptr<Route> owned = std::move(*position);
    m_routes.erase(position);
    Route* route = owned.get();
    m_leaving.push_back(std::move(owned));
    route->m_navigator = nullptr;
    updateVisibility();
    updateReachability();
    if (wasTop && !route->opaque()) {
        // The focus leaves the closing route (it stays on screen during its transition) for the
        // widget that had it before, or for nothing when that one is gone or unreachable now. A
        // route taken from under another leaves the focus where it is, in the route above.
        QWidget* focus = QApplication::focusWidget();
        QWidget* back = route->m_focusBefore;
        if (back && back->isVisible() && back->isEnabled())
            back->setFocus(Qt::OtherFocusReason);
        else if (focus && route->m_presentation && route->m_presentation->isAncestorOf(focus))
            focus->clearFocus();
    }
    if (!route->m_ended) {
        route->m_ended = true;
        emit route->ended();
    }
    for (const auto& observer : m_observers) {
        if (wasTop)
            observer->didPop(route, previous);
        else
            observer->didRemove(route, previous);
    }

    QWidget* presentation = route->m_presentation;
    if (g_animationsEnabled && presentation && presentation->isVisible()) {
        route->animate(presentation, false, [self = QPointer<Navigator>(this), route] {
            if (self) self->finishPop(route);
        });
    } else {
        finishPop(route);
    }
}

void Navigator::finishPop(Route* route) {
    auto it = std::find_if(m_leaving.begin(), m_leaving.end(),
                           [route](const std::unique_ptr<Route>& r) { return r.get() == route; });
    if (it == m_leaving.end()) return;
    // A pop usually starts inside a handler of the page itself, so the page goes later.
    if (route->m_presentation) {
        route->m_presentation->hide();
        route->m_presentation->deleteLater();
    }
    it->release()->deleteLater();
    m_leaving.erase(it);
}

bool Navigator::canPop() const {
    return m_routes.size() > 1;
}

Route* Navigator::currentRoute() const {
    return m_routes.empty() ? nullptr : m_routes.back().get();
}

QList<Route*> Navigator::routes() const {
    QList<Route*> list;
    for (const auto& route : m_routes) list.append(route.get());
    return list;
}

void Navigator::addObserver(std::unique_ptr<NavigatorObserver> observer) {
    m_observers.push_back(std::move(observer));
}

void Navigator::setObservers(std::vector<std::unique_ptr<NavigatorObserver>> observers) {
    m_observers = std::move(observers);
}

void Navigator::setAnimationsEnabled(bool enabled) {
    g_animationsEnabled = enabled;
}

bool Navigator::animationsEnabled() {
    return g_animationsEnabled;
}

void Navigator::resizeEvent(QResizeEvent*) {
    for (const auto& route : m_routes) layoutRoute(route.get());
    for (const auto& route : m_leaving) layoutRoute(route.get());
}

void Navigator::layoutRoute(Route* route) {
    if (route->m_presentation) route->m_presentation->setGeometry(rect());
}

void Navigator::updateVisibility() {
    // From the top down, routes are shown until the first opaque one; what lies under it is hidden
    // (and so neither painted nor laid out).
    bool covered = false;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        QWidget* presentation = (*it)->m_presentation;
        if (!presentation) continue;
        presentation->setVisible(!covered);
        if ((*it)->opaque()) covered = true;
    }
}

void Navigator::updateReachability() {
    // Everything under the topmost modal route is disabled; only what this navigator disabled is
    // enabled again, so a page's own disabled state is left alone.
    bool underModal = false;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        Route* route = it->get();
        QWidget* presentation = route->m_presentation;
        if (presentation && underModal && !route->m_disabledUnderModal &&
            !presentation->testAttribute(Qt::WA_ForceDisabled)) {
            presentation->setEnabled(false);
            route->m_disabledUnderModal = true;
        } else if (presentation && !underModal && route->m_disabledUnderModal) {
            presentation->setEnabled(true);
            route->m_disabledUnderModal = false;
        }
        if (!route->opaque()) underModal = true;
    }
}

}  // namespace state
