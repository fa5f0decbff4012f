/*
 * Keeps window-proc delegates under ids counted up from 1, and offers each message to them in id
 * order.
 */
#include "fake_registrar.h"

FakeRegistrar::~FakeRegistrar() {
    m_plugins.clear();
}

int FakeRegistrar::registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
    m_delegates.emplace(m_nextId, std::move(delegate));
    return m_nextId++;
}

void FakeRegistrar::unregisterTopLevelWindowProcDelegate(int id) {
    m_delegates.erase(id);
}

std::optional<LRESULT> FakeRegistrar::offer(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    for (auto& [id, delegate] : m_delegates) {
        // The first delegate that answers wins, and later ones are not asked.
        if (auto result = delegate(hwnd, message, wparam, lparam)) return result;
    }
    return std::nullopt;
}
