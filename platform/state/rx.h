#pragma once

#include <concepts>
#include <utility>

#include "state/reactive.h"

namespace state {

// An observable cell. Reading it (`value()` or `()`) inside a reactive region (`Obx`) makes that
// region rebuild when the cell changes. `set` notifies only when the value changes, for types that
// compare with ==; other types notify on every write. UI thread only.
template <class T>
class Rx : public detail::Source {
public:
    Rx() = default;
    explicit Rx(T initial) : m_value(std::move(initial)) {}

    const T& value() const {
        reportRead();
        return m_value;
    }
    const T& operator()() const { return value(); }
    // Reads without recording the read.
    const T& peek() const { return m_value; }

    void set(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (m_value == value) return;
        }
        m_value = std::move(value);
        notify();
    }
    Rx& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    // Changes the value in place and notifies.
    template <class F>
    void update(F&& change) {
        change(m_value);
        notify();
    }
    // Notifies without a change.
    void refresh() { notify(); }

private:
    T m_value{};
};

}  // namespace state
