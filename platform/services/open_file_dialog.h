#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// The system's open-file dialog, as an interface so that tests can answer for the person.
namespace services {

struct DialogFile {
    QString path;  // full path as the dialog gives it
    QString name;  // file name without its folder
    qint64 size;   // length in bytes when the dialog returned; 0 when no file is there by then
};

struct DialogOptions {
    QStringList extensions;  // without the leading dot, used unchanged
    bool allowMultiple = false;
};

class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    // Started on the UI thread, which keeps running while the dialog is open. Nothing when the user
    // cancels. The standard dialog is owned by the application's top-level window and offers one filter
    // "Files (*.a,*.b)" matching *.a;*.b; only existing files can be confirmed.
    virtual QCoro::Task<std::optional<std::vector<DialogFile>>> pick(DialogOptions options) const;

    // The installed dialog (the registrant installs the standard one); null before that.
    static const OpenFileDialog* instance();
    static void setInstance(std::unique_ptr<OpenFileDialog> dialog);
};

}  // namespace services
