#pragma once

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace morphello {

// One chosen file; its contents are not loaded.
struct PickedFile {
    QString path;     // as the dialog gives it
    QString name;     // without its folder
    qint64 size = 0;  // bytes when the dialog returned; 0 when no file is at the path by then
    // The text after the last "." of `name`, or the whole name when it holds none.
    QString extension() const;
};

struct PickResult {
    std::vector<PickedFile> files;  // exactly one with pickWithLimit
};

// The state of picking, for the whole run of the application.
struct FilePicking {
    static constexpr qint64 maxPickBytes = 52428800;  // 50 MiB; the message says "50MB"
    // True from the start of a pick until it ends by any path.
    static inline bool isPicking = false;
};

// One file through the installed open-file dialog (owned by the host's top-level window, which takes
// no input meanwhile), filtered by `extensions` (without the dot, used unchanged). Nothing when the
// user cancels, when a pick is already running (no second dialog opens), or when the file is larger
// than maxPickBytes — then the snack bar "File Too Large" is shown. UI thread; the UI keeps running
// while the dialog is open. An error of the dialog reaches the caller unchanged, with isPicking
// cleared.
QCoro::Task<std::optional<PickResult>> pickWithLimit(QStringList extensions);

}  // namespace morphello
