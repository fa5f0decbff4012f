#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "state/reactive.h"
#include "state/widget_builder.h"

namespace state {

// A reactive region: a widget whose only child is made by `builder`. It records the cells that the
// builder reads and, when one of them changes, builds its child again, alone: the old child is
// destroyed after the new one is made. Changes are coalesced into one rebuild per turn of the event
// loop. A region only listens to the cells that its last build read. A builder that returns nullptr
// leaves the region hidden, taking no space.
//
// Keyed widgets (Navigator::keyed) found in the old child are handed over to the new build, so a
// nested navigator keeps its routes across rebuilds while its key stays the same. When the keyboard
// focus was inside the old child, the new build's control of the same object and accessible names
// takes it (when it takes focus at all), so a rebuild does not throw a keyboard user out of the page.
//
// UI thread only. The builder must not destroy cells or regions.
class Obx : public QWidget, private detail::Subscriber {
    Q_OBJECT
public:
    explicit Obx(WidgetBuilder builder, QWidget* parent = nullptr);
    ~Obx() override;

    // Schedules a rebuild in the next turn of the event loop (several calls give one rebuild).
    void markNeedsBuild();
    // Rebuilds at once (drops a scheduled rebuild). Not from inside a handler of the child itself,
    // which the rebuild destroys; use markNeedsBuild there.
    void rebuildNow();
    QWidget* child() const { return m_child; }

private:
    void sourceChanged() override;
    void build();

    WidgetBuilder m_builder;
    QWidget* m_child = nullptr;
    bool m_scheduled = false;
    bool m_hiddenWhileEmpty = false;
};

namespace detail {
struct RebuildFrame;

// Searches the old children of the regions being rebuilt (innermost first) for a widget that
// `matches`, takes it out of the old tree and returns it, or returns nullptr. The region shows it
// again once it has been placed in the new build; if the new build does not place it, it is
// destroyed with the old tree.
QWidget* takeReusable(const std::function<bool(QWidget*)>& matches);

// While alive, whatever is built belongs to no region: its reads are not recorded and it takes no
// keyed widgets from a region being rebuilt. Pages, dialogs and snack bars are built this way, so a
// page pushed from inside a region's builder stays independent of that region.
class BuildIsolation {
public:
    BuildIsolation();
    BuildIsolation(const BuildIsolation&) = delete;
    BuildIsolation& operator=(const BuildIsolation&) = delete;
    ~BuildIsolation();

private:
    TrackingScope m_tracking;
    std::vector<RebuildFrame*> m_rebuilding;
};
}  // namespace detail

}  // namespace state
