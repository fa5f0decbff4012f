#pragma once

#include "frame/page.h"

namespace morphello {

// "About Us": the logo, the product's name and version, the mission, what the program offers and how
// to reach the maker (the globe opens the web site, the envelope the support mail). Holds no state.
class AboutPage : public Page {
public:
    QWidget* build() override;
};

}  // namespace morphello
