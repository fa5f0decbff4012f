#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "engine/app_abi.h"
#include "engine/engine_messenger.h"

// An AppHost over a real messenger, for tests of the module-side clients: the test installs the
// program side's handlers on messenger(). runApp keeps the root; startup errors are recorded.
class MessengerAppHost : public vellum::AppHost {
public:
    MessengerAppHost();
    ~MessengerAppHost() override;

    vellum::EngineMessenger& messenger() { return m_messenger; }
    // The bytes each send carried, in order.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sent() const { return m_sent; }
    const std::vector<std::string>& startupErrors() const { return m_errors; }

    void send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) override;
    void setMessageHandler(const std::string& channel, MessageHandler handler) override;
    void runApp(QWidget* root) override;
    void scheduleFrame() override {}
    void reportStartupError(const std::string& message) override { m_errors.push_back(message); }
    std::string assetsPath() const override { return {}; }
    std::vector<std::string> entrypointArguments() const override { return {}; }

    QWidget* root() const { return m_root; }

private:
    vellum::EngineMessenger m_messenger;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_sent;
    std::vector<std::string> m_errors;
    QWidget* m_root = nullptr;
};

// Runs the event loop until `done` holds or `timeoutMs` passed; returns `done()`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000);

namespace detail {

struct Outcome {
    bool done = false;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome* outcome, std::optional<T>* value) {
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

QCoro::Task<> captureVoid(QCoro::Task<> task, Outcome* outcome);
void finish(const Outcome& outcome);

}  // namespace detail

// Drives a task to its end on the event loop and returns its value, rethrowing its exception
// (QCoro::waitFor would wait for ever on a task that throws).
template <typename T>
T await(QCoro::Task<T> task) {
    detail::Outcome outcome;
    std::optional<T> value;
    auto running = detail::capture(std::move(task), &outcome, &value);
    spinUntil([&] { return outcome.done; }, 30000);
    detail::finish(outcome);
    return std::move(*value);
}

inline void await(QCoro::Task<> task) {
    detail::Outcome outcome;
    auto running = detail::captureVoid(std::move(task), &outcome);
    spinUntil([&] { return outcome.done; }, 30000);
    detail::finish(outcome);
}
