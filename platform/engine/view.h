#pragma once

#include <QWidget>

namespace vellum {

// The engine's view: the child window that the host parents into its client area. The module's root
// fills it and takes the focus given to it.
class View : public QWidget {
public:
    View();
};

}  // namespace vellum
