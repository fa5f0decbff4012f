#pragma once

#include "ui/theme.h"

namespace morphello {

// The application's only theme, for the light and the dark system mode alike: Poppins, the scheme of
// the accent green #2BB967, #F6F7F9 pages and title bars, and no ink, hover or focus tints.
ui::Theme appTheme();

}  // namespace morphello
