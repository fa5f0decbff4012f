#pragma once

#include <memory>

#include <QPointer>

#include "engine/engine_instance.h"
#include "engine/view.h"

namespace vellum {

// Owns one engine and its view; destroying it destroys the engine first (the module's root goes with
// it), then the view.
class ViewController {
public:
    ViewController(std::unique_ptr<Engine> engine, View* view);
    ~ViewController();

    Engine* engine() const { return m_engine.get(); }
    View* view() const { return m_view; }

private:
    std::unique_ptr<Engine> m_engine;
    QPointer<View> m_view;
};

}  // namespace vellum
