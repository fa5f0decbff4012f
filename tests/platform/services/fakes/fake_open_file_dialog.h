#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "services/open_file_dialog.h"

// An open-file dialog that a test answers for the person: each pick waits until the test calls
// choose(), cancel() or fail(). Records the options of every dialog opened. UI thread only.
class FakeOpenFileDialog : public services::OpenFileDialog {
public:
    QCoro::Task<std::optional<std::vector<services::DialogFile>>> pick(
        services::DialogOptions options) const override;

    // Dialogs opened so far (their options), and whether one is waiting for an answer.
    const std::vector<services::DialogOptions>& opened() const { return m_opened; }
    bool isOpen() const { return m_waiting != nullptr; }
    // Answers the open dialog (it must be open).
    void choose(std::vector<services::DialogFile> files);
    void cancel();
    void fail(std::exception_ptr error);

    // Installs a fake dialog as the services' dialog and removes it after.
    static FakeOpenFileDialog& install();
    static void uninstall();

    struct Waiting;

private:
    mutable std::vector<services::DialogOptions> m_opened;
    mutable std::shared_ptr<Waiting> m_waiting;
};
