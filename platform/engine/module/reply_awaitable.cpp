/*
 * Bridges the host's reply callback to a coroutine through a shared Pending record: the callback
 * stores the bytes and resumes a suspended waiter if one exists, and await_ready skips suspension
 * when the reply already arrived.
 */
#include "engine/module/reply_awaitable.h"

#include <utility>

namespace vellum::client {

ReplyAwaitable::ReplyAwaitable() : m_pending(std::make_shared<Pending>()) {}

AppHost::Reply ReplyAwaitable::callback() const {
    return [pending = m_pending](std::vector<uint8_t> reply) {
        // Only the first reply counts; further calls of the callback are ignored.
        if (pending->done) return;
        pending->done = true;
        pending->bytes = std::move(reply);
        // The waiter is cleared before resuming, so one handle is resumed only once.
        if (auto waiter = std::exchange(pending->waiter, {})) waiter.resume();
    };
}

bool ReplyAwaitable::await_ready() const noexcept {
    return m_pending->done;
}

void ReplyAwaitable::await_suspend(std::coroutine_handle<> waiter) noexcept {
    m_pending->waiter = waiter;
}

std::vector<uint8_t> ReplyAwaitable::await_resume() {
    return std::move(m_pending->bytes);
}

}  // namespace vellum::client
