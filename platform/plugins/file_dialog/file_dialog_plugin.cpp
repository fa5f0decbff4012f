/*
 * Shows Qt open and save dialogs in answer to method calls and replies once the person closes
 * them. handle checks the arguments and allows one dialog at a time. It builds a non-blocking
 * dialog parented to the view's top-level window and leaves the reply to the dialog's finished
 * signal.
 */
#include "plugins/file_dialog/file_dialog_plugin.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include "engine/method_channel.h"
#include "plugins/support/arguments.h"

using namespace vellum;

namespace {

// One filter entry for the extensions (none: every file).
QString nameFilter(const QStringList& extensions) {
    // Extensions are given without a dot: ["png", "jpg"] gives "Files (*.png *.jpg)".
    if (extensions.isEmpty()) return QStringLiteral("Files (*)");
    QStringList patterns;
    for (const QString& extension : extensions) patterns << "*." + extension;
    return "Files (" + patterns.join(' ') + ")";
}

class FileDialogPlugin : public Plugin {
public:
    FileDialogPlugin(PluginRegistrar* registrar)
        : m_registrar(registrar), m_channel(registrar->messenger(), kFileDialogChannel) {
        m_channel.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            handle(call, std::move(result));
        });
    }

    // A dialog still open when the plug-in goes is deleted with it; otherwise the QPointer is null
    // and this does nothing.
    ~FileDialogPlugin() override { delete m_dialog.data(); }

private:
    QWidget* topLevelWindow() const {
        HWND view = m_registrar->viewWindowHandle();
        // Without a view window the dialog gets no parent.
        return view ? win32::widgetFromHandle(GetAncestor(view, GA_ROOT)) : nullptr;
    }

    void handle(const MethodCall& call, std::unique_ptr<MethodResult> result) {
        const bool open = call.method == "openFile";
        if (!open && call.method != "saveFile") return result->notImplemented();
        const auto* extensionsValue = plugins::mapEntry(call.arguments, "extensions");
        const auto extensions = extensionsValue ? plugins::textListArgument(extensionsValue) : QStringList();
        // A missing extensions entry means every file; an entry that is present but not a list of
        // texts is refused.
        if (!extensions) return result->error("bad-arguments", "extensions must be a list of texts");
        // m_dialog is a QPointer and the dialog deletes itself on close, so it reads null again
        // once the previous dialog is gone.
        if (m_dialog) return result->error("already-open", "a file dialog is already open");

        auto* dialog = new QFileDialog(topLevelWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setNameFilter(nameFilter(*extensions));
        if (open) {
            // Multiple selection applies only when the entry exists, holds a bool and that bool is
            // true; anything else picks a single file.
            const bool multiple = plugins::mapEntry(call.arguments, "multiple") &&
                                  plugins::mapEntry(call.arguments, "multiple")->get<bool>() &&
                                  *plugins::mapEntry(call.arguments, "multiple")->get<bool>();
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            if (auto name = plugins::textArgument(plugins::mapEntry(call.arguments, "fileName")))
                dialog->selectFile(*name);
        }
        m_dialog = dialog;
        // The reply waits for the person; the UI thread keeps running meanwhile.
        std::shared_ptr<MethodResult> pending(std::move(result));
        // The dialog is the connection's context, so the handler goes with it. Cancelling gives an
        // empty list for open and null for save, and save answers with the first selected path.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, open, pending](int accepted) {
            const QStringList chosen =
                accepted == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
            if (open) {
                EncodableList paths;
                for (const QString& path : chosen) paths.emplace_back(path.toStdString());
                pending->success(paths);
            } else {
                pending->success(chosen.isEmpty() ? EncodableValue()
                                                  : EncodableValue(chosen.first().toStdString()));
            }
        });
        dialog->open();
    }

    PluginRegistrar* m_registrar;
    MethodChannel m_channel;
    QPointer<QFileDialog> m_dialog;
};

}  // namespace

void registerFileDialogPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<FileDialogPlugin>(registrar));
}
