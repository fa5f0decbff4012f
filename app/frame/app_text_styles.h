#pragma once

#include <QColor>
#include <QFont>

namespace morphello {

// Text styles shared by the information pages.
struct TextStyle {
    QFont font;
    QColor color;
};

struct AppTextStyles {
    // "Poppins" 18, weight 600, black: the title of the About, FAQ and Support pages.
    static TextStyle heading();
};

}  // namespace morphello
