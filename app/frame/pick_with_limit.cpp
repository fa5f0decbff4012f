/*
 * Lets the user choose one file through the installed open-file dialog and checks its size before
 * handing it back. A static flag, held set by a scoped guard that lives in the coroutine frame
 * across the await, turns away a second pick while one runs; the dialog's answer is copied into a
 * PickResult and dropped whole when any file exceeds maxPickBytes.
 */
#include "frame/pick_with_limit.h"

#include <stdexcept>

#include "frame/error_snackbar.h"
#include "services/open_file_dialog.h"

namespace morphello {

namespace {

// Clears isPicking however the pick ends, an exception included.
struct PickingFlag {
    PickingFlag() { FilePicking::isPicking = true; }
    ~PickingFlag() { FilePicking::isPicking = false; }
};

}  // namespace

QString PickedFile::extension() const {
    const qsizetype dot = name.lastIndexOf('.');
    // For example "photo.tar.gz" gives "gz", and "README" gives "README".
    return dot < 0 ? name : name.mid(dot + 1);
}

QCoro::Task<std::optional<PickResult>> pickWithLimit(QStringList extensions) {
    // Checked before the guard exists, so this early return leaves the running pick's flag
    // untouched.
    if (FilePicking::isPicking) co_return std::nullopt;
    const PickingFlag picking;
    const services::OpenFileDialog* dialog = services::OpenFileDialog::instance();
    if (!dialog) throw std::logic_error("pickWithLimit: no open-file dialog is installed");
    // Named, not a temporary of the co_await: GCC 12 may destroy such temporaries twice.
    const services::DialogOptions options{.extensions = extensions, .allowMultiple = false};
    const auto chosen = co_await dialog->pick(options);
    if (!chosen || chosen->empty()) co_return std::nullopt;
    PickResult result;
    for (const services::DialogFile& file : *chosen)
        result.files.push_back({file.path, file.name, file.size});
    for (const PickedFile& file : result.files) {
        if (file.size > FilePicking::maxPickBytes) {
            showErrorSnackbar("File Too Large",
                              "Please select a file smaller than 50MB for better performance.");
            co_return std::nullopt;
        }
    }
    co_return result;
}

}  // namespace morphello
