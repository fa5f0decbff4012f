#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QWidget>

#include "state/route.h"
#include "state/widget_builder.h"

namespace state {

// Told of the pushes and pops of one navigator, after the stack has changed. `previousRoute` is
// the route under `route` (nullptr when `route` is, or was, the only one).
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(Route* route, Route* previousRoute);
    virtual void didPop(Route* route, Route* previousRoute);
    // `route` was taken out from under the top route; `previousRoute` was the route under it.
    virtual void didRemove(Route* route, Route* previousRoute);
};

// A stack of routes shown over one another in this widget's area. Pages pushed on it fill it;
// dialogs and sheets cover only it. While a modal route (dialog, sheet) is on the stack, the routes
// under it are disabled: neither the keyboard nor assistive technology reaches them, and Tab stays
// inside the modal route's content. A modal route takes the focus into its content when it opens
// (its first Tab stop, unless the content placed the focus itself) and gives it back to the widget
// that had it when it closes. Destroying a navigator destroys its routes without a pop: observers
// are not told, but each route still emits `ended`.
//
// UI thread only.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator that encloses `widget` (above it), or nullptr.
    static Navigator* of(const QWidget* widget);

    // A navigator with an identity `key`, for use in a reactive region's builder: when the region
    // is rebuilt and its old child held a navigator with the same key, that navigator (with its
    // routes) is returned; otherwise a new one is made and `initialize` fills it (usually with one
    // push). A new key therefore replaces the navigator and its history, without a pop.
    static Navigator* keyed(const QString& key, const std::function<void(Navigator*)>& initialize);
    const QString& key() const { return m_key; }

    // Pushes `route` on top, shows it with its transition and tells the observers.
    Route* push(std::unique_ptr<Route> route);
    // Pushes a standard page route showing what `page` builds.
    Route* push(WidgetBuilder page, const QString& name = {});
    // Pops the top route (also the last one), tells the observers, and returns whether there was
    // one to pop.
    bool pop();
    // Takes `route` off the stack wherever it stands: the top route is popped; one under it leaves
    // without touching the routes above it (observers hear didRemove). False when `route` is not on
    // this navigator's stack.
    bool removeRoute(Route* route);
    // Whether there is a route under the top one.
    bool canPop() const;

    int depth() const { return static_cast<int>(m_routes.size()); }
    Route* currentRoute() const;
    QList<Route*> routes() const;

    // The navigator owns its observers; `setObservers` replaces them all.
    void addObserver(std::unique_ptr<NavigatorObserver> observer);
    void setObservers(std::vector<std::unique_ptr<NavigatorObserver>> observers);

    // Transitions are animated unless disabled (tests disable them); applies to every navigator.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRoute(Route* route);
    void updateVisibility();
    void updateReachability();
    void retire(std::vector<std::unique_ptr<Route>>::iterator position);
    void finishPop(Route* route);

    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<std::unique_ptr<Route>> m_leaving;  // popped, closing transition still running
    std::vector<std::unique_ptr<NavigatorObserver>> m_observers;
    QString m_key;
};

}  // namespace state
