#include "engine/view_controller.h"

namespace vellum {

View::View() {
    setObjectName("vellumView");
    setFocusPolicy(Qt::StrongFocus);
}

ViewController::ViewController(std::unique_ptr<Engine> engine, View* view)
    : m_engine(std::move(engine)), m_view(view) {}

ViewController::~ViewController() {
    m_engine.reset();
    delete m_view.data();  // the host's window may have deleted it already
}

}  // namespace vellum
