#include "image_converters/image_converter_handlers.h"

#include "frame/error_snackbar.h"
#include "frame/saved_dialog.h"
#include "state/navigator.h"

namespace morphello {

namespace {

// Shown means: still alive and part of what is on screen (not closed, not under another page).
bool isShown(const QPointer<QWidget>& page) {
    return page && page->isVisible();
}

}  // namespace

void onBackPressed(ImageConverterController* controller, QWidget* page) {
    controller->reset();
    if (state::Navigator* navigator = state::Navigator::of(page)) navigator->pop();
}

QCoro::Task<> onSelectPressed(ImageConverterController* controller) {
    controller->selectedPath = QString();
    co_await controller->pickImage();
}

QCoro::Task<> onPreviewTapped(ImageConverterController* controller) {
    co_await controller->pickImage();
}

void onPlaceholderTapped(ImageConverterController* controller) {
    // The task runs on by itself; nothing waits for it.
    [[maybe_unused]] QCoro::Task<> started = controller->pickImage();
}

QCoro::Task<> onConvertPressed(ImageConverterController* controller) {
    co_await controller->convertImage();
}

QCoro::Task<> onDownloadPressed(ImageConverterController* controller, QPointer<QWidget> page,
                                const FormKey* formKey) {
    if (controller->row().downloadValidatesForm) {
        const PageForm* form = formKey ? formKey->currentState() : nullptr;
        if (!form || !form->validate()) co_return;
    }
    const SaveOutcome outcome = co_await controller->saveImage();
    if (outcome.alreadyBeingSaved) co_return;  // the save under way shows its dialog and resets
    if (!outcome.failure.isEmpty()) {
        showError(outcome.failure);
        co_return;
    }
    if (outcome.written && isShown(page)) showSavedDialog(page);
    controller->reset();
}

}  // namespace morphello
