#pragma once

#include <functional>

class QWidget;

namespace state {

// Makes a new widget (without a parent) each time it is called; the caller takes ownership.
// May return nullptr for "nothing".
using WidgetBuilder = std::function<QWidget*()>;

}  // namespace state
