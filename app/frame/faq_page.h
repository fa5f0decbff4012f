#pragma once

#include "frame/page.h"

namespace morphello {

// "FAQ": seven questions, each a card whose answer opens and closes with a tap on it, on its own.
// Every build starts with all of them closed.
class FaqPage : public Page {
public:
    QWidget* build() override;
};

}  // namespace morphello
