#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app_abi.h"

namespace vellum::client {

// Awaits the reply of one AppHost::send. The engine delivers replies later on the UI thread; a reply
// that came before the suspension is picked up without suspending.
class ReplyAwaitable {
public:
    ReplyAwaitable();

    // The callback to hand to AppHost::send.
    AppHost::Reply callback() const;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) noexcept;
    std::vector<uint8_t> await_resume();

private:
    struct Pending {
        bool done = false;
        std::vector<uint8_t> bytes;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<Pending> m_pending;
};

}  // namespace vellum::client
