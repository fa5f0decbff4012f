#include "services/clock.h"

#include <coroutine>
#include <memory>

#include <QObject>
#include <QTimer>

namespace services {

namespace {

std::unique_ptr<Clock>& installed() {
    static std::unique_ptr<Clock> clock;
    return clock;
}

// Resumes the sleeping coroutine straight from the clock's timer. The timer's context lives in the
// coroutine's frame, so a coroutine destroyed while it sleeps is never resumed.
class SleepAwaiter {
public:
    explicit SleepAwaiter(std::chrono::milliseconds delay) : m_delay(delay) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> sleeper) {
        Clock::instance().singleShot(m_delay, m_context.get(), [sleeper] { sleeper.resume(); });
    }
    void await_resume() const noexcept {}

private:
    std::chrono::milliseconds m_delay;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

}  // namespace

QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}

void Clock::singleShot(std::chrono::milliseconds delay, const QObject* context,
                       std::function<void()> callback) const {
    QTimer::singleShot(delay, context, std::move(callback));
}

const Clock& Clock::instance() {
    static const Clock system;
    return installed() ? *installed() : system;
}

void Clock::setInstance(std::unique_ptr<Clock> clock) {
    installed() = std::move(clock);
}

QCoro::Task<> sleepFor(std::chrono::milliseconds delay) {
    co_await SleepAwaiter(delay);
}

}  // namespace services
