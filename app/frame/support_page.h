#pragma once

#include "frame/page.h"

namespace morphello {

// "Support": the contact card (a tap opens the e-mail program on the support address with the subject
// "Support: Morphello"), the help topics, and the feature-request card.
class SupportPage : public Page {
public:
    QWidget* build() override;
};

}  // namespace morphello
