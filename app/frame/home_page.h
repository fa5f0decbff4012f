#pragma once

#include "frame/page.h"

namespace morphello {

// The application's start page; it makes one `HomePageState`.
class HomePage : public Page {
public:
    QWidget* build() override;
};

}  // namespace morphello
