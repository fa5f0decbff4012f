#pragma once

#include "state/route.h"
#include "state/widget_builder.h"

class QWidget;

namespace state {

// Shows what `builder` makes as a dialog route on the navigator nearest to `context`: centred,
// over a barrier that covers only that navigator's area. Returns the route (it ends when popped;
// hold it in a QPointer), or nullptr when `context` has no navigator. UI thread only.
Route* showDialog(const QWidget* context, WidgetBuilder builder, ModalOptions options = {});

// The same for a modal bottom sheet along the bottom of the nearest navigator's area.
Route* showModalBottomSheet(const QWidget* context, WidgetBuilder builder, ModalOptions options = {});

}  // namespace state
