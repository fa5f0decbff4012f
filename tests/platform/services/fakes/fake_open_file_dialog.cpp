/*
 * A test answers a suspended pick. pick() records its options, parks its coroutine handle in a
 * shared Waiting, and suspends. choose(), cancel() and fail() take that Waiting, set its answer or
 * error, and resume the coroutine directly. The coroutine then rethrows the error or returns the
 * answer. m_waiting points only at the latest pick.
 */
#include "fake_open_file_dialog.h"

#include <coroutine>
#include <stdexcept>
#include <utility>

using services::DialogFile;

// The pick that waits: resumed straight from choose(), cancel() or fail().
struct FakeOpenFileDialog::Waiting {
    std::coroutine_handle<> picker;
    std::optional<std::vector<DialogFile>> answer;
    std::exception_ptr error;
};

namespace {

// Trivially destructible: GCC 12 may destroy a temporary of a co_await expression twice.
struct Answer {
    FakeOpenFileDialog::Waiting* waiting;
    bool await_ready() const noexcept { return false; }
    // The handle is stored for whichever answering method runs next. Because await_ready is false,
    // pick always suspends.
    void await_suspend(std::coroutine_handle<> handle) const noexcept { waiting->picker = handle; }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<std::optional<std::vector<DialogFile>>> FakeOpenFileDialog::pick(
    services::DialogOptions options) const {
    m_opened.push_back(options);
    // Waiting is shared so that the coroutine's own reference keeps it alive after an answering
    // method has dropped m_waiting.
    auto waiting = std::make_shared<Waiting>();
    m_waiting = waiting;
    co_await Answer{waiting.get()};
    if (waiting->error) std::rethrow_exception(waiting->error);
    // cancel() sets no answer, so a cancelled pick yields std::nullopt.
    co_return waiting->answer;
}

void FakeOpenFileDialog::choose(std::vector<DialogFile> files) {
    if (!m_waiting) throw std::logic_error("no dialog is open");
    // m_waiting is cleared before resuming, so isOpen() is already false in the resumed code. A
    // pick started from there sets its own Waiting without it being wiped afterwards.
    const std::shared_ptr<Waiting> waiting = std::exchange(m_waiting, nullptr);
    waiting->answer = std::move(files);
    waiting->picker.resume();
}

void FakeOpenFileDialog::cancel() {
    if (!m_waiting) throw std::logic_error("no dialog is open");
    const std::shared_ptr<Waiting> waiting = std::exchange(m_waiting, nullptr);
    waiting->picker.resume();
}

void FakeOpenFileDialog::fail(std::exception_ptr error) {
    if (!m_waiting) throw std::logic_error("no dialog is open");
    const std::shared_ptr<Waiting> waiting = std::exchange(m_waiting, nullptr);
    waiting->error = std::move(error);
    waiting->picker.resume();
}

FakeOpenFileDialog& FakeOpenFileDialog::install() {
    auto dialog = std::make_unique<FakeOpenFileDialog>();
    FakeOpenFileDialog& installed = *dialog;
    services::OpenFileDialog::setInstance(std::move(dialog));
    return installed;
}

void FakeOpenFileDialog::uninstall() {
    services::OpenFileDialog::setInstance(nullptr);
}
