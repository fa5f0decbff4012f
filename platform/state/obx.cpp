#include "state/obx.h"

#include <optional>
#include <vector>

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

namespace state {

// One region being rebuilt: its old child, from which keyed widgets may be taken, and what was
// taken so far.
struct detail::RebuildFrame {
    QWidget* oldChild;
    std::vector<QPointer<QWidget>> taken;
};

namespace {
using detail::RebuildFrame;
std::vector<RebuildFrame*> g_rebuilding;  // innermost last; UI thread only
}  // namespace

QWidget* detail::takeReusable(const std::function<bool(QWidget*)>& matches) {
    for (auto frame = g_rebuilding.rbegin(); frame != g_rebuilding.rend(); ++frame) {
        QWidget* old = (*frame)->oldChild;
        if (!old) continue;
        QWidget* found = matches(old) ? old : nullptr;
        if (!found) {
            for (QWidget* candidate : old->findChildren<QWidget*>()) {
                if (matches(candidate)) {
                    found = candidate;
                    break;
                }
            }
        }
        if (!found) continue;
        if (found == old) (*frame)->oldChild = nullptr;
        found->setParent(nullptr);
        (*frame)->taken.emplace_back(found);
        return found;
    }
    return nullptr;
}

detail::BuildIsolation::BuildIsolation() : m_tracking(nullptr) {
    m_rebuilding.swap(g_rebuilding);
}

detail::BuildIsolation::~BuildIsolation() {
    g_rebuilding.swap(m_rebuilding);
}

Obx::Obx(WidgetBuilder builder, QWidget* parent) : QWidget(parent), m_builder(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

Obx::~Obx() = default;

void Obx::markNeedsBuild() {
    if (m_scheduled) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_scheduled) rebuildNow();
        },
        Qt::QueuedConnection);
}

void Obx::rebuildNow() {
    m_scheduled = false;
    build();
}

void Obx::sourceChanged() {
    markNeedsBuild();
}

namespace {

// What held the keyboard focus inside `old`, by its object and accessible names, so that the control
// built again in its place gets it back (a rebuild must not throw a keyboard user out of the page).
struct FocusedControl {
    QString objectName;
    QString accessibleName;
};

std::optional<FocusedControl> focusedIn(const QWidget* old) {
    const QWidget* focused = QApplication::focusWidget();
    if (!old || !focused || (focused != old && !old->isAncestorOf(focused)) ||
        focused->objectName().isEmpty())
        return std::nullopt;
    return FocusedControl{focused->objectName(), focused->accessibleName()};
}

void refocus(QWidget* next, const FocusedControl& control) {
    QList<QWidget*> candidates = next->findChildren<QWidget*>(control.objectName);
    candidates.prepend(next);
    for (QWidget* candidate : candidates) {
        if (candidate->objectName() == control.objectName &&
            candidate->accessibleName() == control.accessibleName &&
            (candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled()) {
            // Taken when it is shown, if it is not yet.
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace

void Obx::build() {
    const std::optional<FocusedControl> focused = focusedIn(m_child);
    RebuildFrame frame{m_child, {}};
    g_rebuilding.push_back(&frame);
    QWidget* next = nullptr;
    {
        detail::TrackingScope tracking(this);
        next = m_builder ? m_builder() : nullptr;
    }
    g_rebuilding.pop_back();

    // The old tree, less a keyed widget that was taken whole as the old child itself.
    QWidget* old = frame.oldChild;
    if (m_child && m_child != next) layout()->removeWidget(m_child);
    m_child = next;
    // Keyed widgets that were taken but not placed in the new build go with the old tree.
    for (const QPointer<QWidget>& taken : frame.taken) {
        if (taken && taken != next && !taken->parentWidget()) delete taken;
    }
    delete old;
    if (next && layout()->indexOf(next) < 0) layout()->addWidget(next);
    if (next && focused) refocus(next, *focused);
    for (const QPointer<QWidget>& taken : frame.taken) {
        if (taken && taken->parentWidget()) taken->show();
    }
    // An empty region takes no space. It is shown again only if it was this region that hid it
    // (and never while it has no parent, which would make it a window of its own).
    const bool hiddenByOwner =
        isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide) && !m_hiddenWhileEmpty;
    if (!next && !hiddenByOwner && !m_hiddenWhileEmpty) {
        m_hiddenWhileEmpty = true;
        hide();
    } else if (next && m_hiddenWhileEmpty) {
        m_hiddenWhileEmpty = false;
        if (parentWidget()) {
            show();
        } else {
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);  // shown with its future parent
        }
    }
}

}  // namespace state
