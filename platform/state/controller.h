#pragma once

#include <functional>
#include <memory>
#include <typeindex>

#include <QObject>

namespace state {

// Base of the application's controllers: plain objects that hold observable fields and run jobs.
// They are QObjects so that asynchronous jobs can use them as a context. UI thread only.
class Controller : public QObject {
    Q_OBJECT
public:
    Controller();
    ~Controller() override;
};

namespace detail {
Controller* registered(std::type_index type);
// Registers `instance` for `type` unless one is there; returns the registered one.
Controller* registerController(std::type_index type, std::unique_ptr<Controller> instance);
}  // namespace detail

// The registry of controllers by type. `put` registers a controller for T and returns the instance
// registered for T: the given one when T had none, otherwise the earlier one (the given one is then
// destroyed). Nothing is ever removed; the registry lives until the process ends.
template <class T>
T* put(std::unique_ptr<T> instance) {
    return static_cast<T*>(detail::registerController(typeid(T), std::move(instance)));
}

// The factory form: the factory runs only when T has no controller yet.
template <class T, class Factory>
requires std::invocable<Factory> T* put(Factory&& factory) {
    if (auto* existing = detail::registered(typeid(T))) return static_cast<T*>(existing);
    return put<T>(std::unique_ptr<T>(factory()));
}

// The controller registered for T, or nullptr.
template <class T>
T* find() {
    return static_cast<T*>(detail::registered(typeid(T)));
}

}  // namespace state
