/*
 * Keeps one controller per type in a process-wide map; lookups hand out raw pointers, and
 * registration never replaces an existing entry.
 */
#include "state/controller.h"

#include <unordered_map>

namespace state {

Controller::Controller() = default;
Controller::~Controller() = default;

namespace {
// Lives until the process ends: nothing is ever removed. UI thread only.
std::unordered_map<std::type_index, std::unique_ptr<Controller>>& registry() {
    // Made with new and never deleted, so the controllers are not destroyed during static
    // destruction.
    static auto* controllers = new std::unordered_map<std::type_index, std::unique_ptr<Controller>>;
    return *controllers;
}
}  // namespace

Controller* detail::registered(std::type_index type) {
    auto it = registry().find(type);
    return it == registry().end() ? nullptr : it->second.get();
}

Controller* detail::registerController(std::type_index type, std::unique_ptr<Controller> instance) {
    auto [it, inserted] = registry().try_emplace(type, nullptr);
    // When the type already had an entry, `instance` is not moved and is destroyed with the
    // parameter on return.
    if (inserted) it->second = std::move(instance);
    return it->second.get();
}

}  // namespace state
