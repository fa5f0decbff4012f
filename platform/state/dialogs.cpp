/*
 * Both entry points share one template that finds the navigator enclosing the calling widget and
 * pushes a route of the given type made from the builder and options.
 */
#include "state/dialogs.h"

#include <cstdio>
#include <memory>

#include "state/navigator.h"

namespace state {

namespace {
template <class R>
Route* showModal(const QWidget* context, WidgetBuilder builder, ModalOptions options, const char* what) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator the builder never runs; only one line on standard error names the
    // calling function.
    if (!navigator) {
        std::fprintf(stderr, "%s: no navigator encloses the calling widget\n", what);
        return nullptr;
    }
    return navigator->push(std::make_unique<R>(std::move(builder), options));
}
}  // namespace

Route* showDialog(const QWidget* context, WidgetBuilder builder, ModalOptions options) {
    return showModal<DialogRoute>(context, std::move(builder), options, "showDialog");
}

Route* showModalBottomSheet(const QWidget* context, WidgetBuilder builder, ModalOptions options) {
    return showModal<BottomSheetRoute>(context, std::move(builder), options, "showModalBottomSheet");
}

}  // namespace state
