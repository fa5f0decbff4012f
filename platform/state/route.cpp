/*
 * Builds the transitions of the route kinds from Qt property animations: pages slide and fade,
 * dialogs only fade, and bottom sheets slide up while the barrier's opacity follows the sheet.
 * Each transition calls its `done` callback when its animation finishes, and the animations delete
 * themselves once stopped. ModalRoute wraps the content in a ModalBarrier whose tap pops the route
 * only when dismissible and on top.
 */
#include "state/route.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include "state/modal_barrier.h"
#include "state/navigator.h"

namespace state {

namespace {
constexpr int kPageOpenMs = 300;
constexpr int kPageCloseMs = 250;
constexpr int kDialogMs = 150;
constexpr int kSheetMs = 250;
constexpr double kPageSlideFraction = 0.25;  // of the navigator's width

// Fades `target` between 0 and 1 and, when `offset` is not null, moves it by `offset` at the closed
// end. The effect is removed once the widget is fully open, so nothing stays composited.
void runTransition(QWidget* target, QPoint offset, bool opening, int durationMs, QEasingCurve curve,
                   std::function<void()> done) {
    // Setting a new effect makes Qt delete any earlier one on target, such as one left by a
    // closing run.
    auto* effect = new QGraphicsOpacityEffect(target);
    target->setGraphicsEffect(effect);
    auto* group = new QParallelAnimationGroup(target);

    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(durationMs);
    fade->setEasingCurve(curve);
    fade->setStartValue(opening ? 0.0 : 1.0);
    fade->setEndValue(opening ? 1.0 : 0.0);
    group->addAnimation(fade);

    if (!offset.isNull()) {
        // The current position is the resting place, so the presentation must already be laid out
        // where it ends up.
        const QPoint rest = target->pos();
        auto* slide = new QPropertyAnimation(target, "pos", group);
        slide->setDuration(durationMs);
        slide->setEasingCurve(curve);
        slide->setStartValue(opening ? rest + offset : rest);
        slide->setEndValue(opening ? rest : rest + offset);
        group->addAnimation(slide);
    }
    // Only an opening run removes the effect, so a closed presentation stays faded out until it is
    // destroyed.
    QObject::connect(group, &QAbstractAnimation::finished, target, [target, opening, done] {
        if (opening) target->setGraphicsEffect(nullptr);
        if (done) done();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}
}  // namespace

Route::Route(WidgetBuilder builder) : m_builder(std::move(builder)) {}

Route::~Route() = default;

bool Route::isCurrent() const {
    return m_navigator && m_navigator->currentRoute() == this;
}

QWidget* Route::makePresentation(QWidget* content) {
    return content;
}

PageRoute::PageRoute(WidgetBuilder builder, const QString& name) : Route(std::move(builder)) {
    setName(name);
}

void PageRoute::animate(QWidget* presentation, bool opening, std::function<void()> done) {
    // With a presentation 800 px wide the offset is (200, 0): the page opens from 200 px to the
    // right and closes towards there.
    const QPoint offset(static_cast<int>(presentation->width() * kPageSlideFraction), 0);
    runTransition(presentation, offset, opening, opening ? kPageOpenMs : kPageCloseMs,
                  opening ? QEasingCurve::OutCubic : QEasingCurve::InCubic, std::move(done));
}

ModalRoute::ModalRoute(WidgetBuilder builder, ModalOptions options, Placement placement)
    : Route(std::move(builder)), m_options(options), m_placement(placement) {}

QWidget* ModalRoute::makePresentation(QWidget* content) {
    const auto placement = m_placement == Placement::Centre ? detail::ModalBarrier::Placement::Centre
                                                            : detail::ModalBarrier::Placement::Bottom;
    return new detail::ModalBarrier(content, placement, m_options.barrierColor, [this] {
        // A route already popped has a null navigator, so isCurrent is false and a tap on its
        // closing barrier does nothing.
        if (m_options.barrierDismissible && isCurrent()) navigator()->pop();
    });
}

DialogRoute::DialogRoute(WidgetBuilder builder, ModalOptions options)
    : ModalRoute(std::move(builder), options, Placement::Centre) {}

void DialogRoute::animate(QWidget* presentation, bool opening, std::function<void()> done) {
    runTransition(presentation, QPoint(), opening, kDialogMs, QEasingCurve::OutCubic, std::move(done));
}

BottomSheetRoute::BottomSheetRoute(WidgetBuilder builder, ModalOptions options)
    : ModalRoute(std::move(builder), options, Placement::Bottom) {}

void BottomSheetRoute::animate(QWidget* presentation, bool opening, std::function<void()> done) {
    // A bottom sheet's presentation is the ModalBarrier made by ModalRoute::makePresentation,
    // which is what lets this cast hold.
    auto* barrier = static_cast<detail::ModalBarrier*>(presentation);
    QWidget* sheet = barrier->content();
    const QRect rest = barrier->contentRect();
    sheet->setGeometry(rest);
    auto* slide = new QPropertyAnimation(sheet, "pos", sheet);
    slide->setDuration(kSheetMs);
    slide->setEasingCurve(opening ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    const QPoint hidden(rest.x(), barrier->height());
    slide->setStartValue(opening ? hidden : rest.topLeft());
    slide->setEndValue(opening ? rest.topLeft() : hidden);
    QObject::connect(slide, &QVariantAnimation::valueChanged, barrier, [barrier, rest](const QVariant& pos) {
        // With a barrier 600 px high and the sheet resting at y 400, travel is 200, so at y 500
        // the opacity is 0.5 and at 600 it is 0; std::max keeps the divisor at least 1.
        const double travel = std::max(1, barrier->height() - rest.y());
        barrier->setBarrierOpacity(1.0 - (pos.toPoint().y() - rest.y()) / travel);
    });
    QObject::connect(slide, &QAbstractAnimation::finished, barrier, [done] {
        if (done) done();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace state
