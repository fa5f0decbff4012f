#include "services/open_file_dialog.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include "contracts/host_window.h"
#include "engine/module/bindings.h"
#include "win32/windows.h"

namespace services {

namespace {

std::unique_ptr<OpenFileDialog>& installed() {
    static std::unique_ptr<OpenFileDialog> dialog;
    return dialog;
}

// The host's top-level window, found by the class name the host registers it under; without a host
// (tests) the window of the interface's root.
QWidget* applicationWindow() {
    if (HWND window = FindWindowW(kHostWindowClassName, nullptr)) {
        if (QWidget* widget = win32::widgetFromHandle(window)) return widget;
    }
    if (QWidget* root = vellum::client::rootWidget()) return root->window();
    return QApplication::activeWindow();
}

// Qt reads the patterns between the parentheses, separated by blanks.
QString nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty()) return QStringLiteral("Files (*)");
    QStringList patterns;
    for (const QString& extension : extensions) patterns << "*." + extension;
    return "Files (" + patterns.join(' ') + ")";
}

}  // namespace

QCoro::Task<std::optional<std::vector<DialogFile>>> OpenFileDialog::pick(DialogOptions options) const {
    // Window-modal and opened without a nested event loop: the UI thread keeps running, the
    // application's window takes no input while it is open.
    QPointer<QFileDialog> dialog = new QFileDialog(applicationWindow());
    // Deleted once its answer is read: a dialog deleted on close would be gone before the queued
    // resumption of this coroutine, which would then never run.
    const auto deleteDialog = qScopeGuard([&dialog] {
        if (dialog) dialog->deleteLater();
    });
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(options.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(options.extensions));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const auto accepted = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || accepted != QDialog::Accepted) co_return std::nullopt;
    const QStringList paths = dialog->selectedFiles();
    if (paths.isEmpty()) co_return std::nullopt;
    std::vector<DialogFile> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        files.push_back({path, info.fileName(), info.exists() ? info.size() : 0});
    }
    co_return files;
}

const OpenFileDialog* OpenFileDialog::instance() {
    return installed().get();
}

void OpenFileDialog::setInstance(std::unique_ptr<OpenFileDialog> dialog) {
    installed() = std::move(dialog);
}

}  // namespace services
