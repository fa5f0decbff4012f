#pragma once

#include <QString>

#include "state/snack_bar.h"

namespace morphello {

// A failure shown to the user as a snack bar across the top of the application's window: an error
// icon beside `title` (bold) over `message`, on white with an orange border; it slides in over 1 s,
// stays 3 s, slides out, and can be swiped upwards. A snack bar already showing is closed first, so
// they never stack. To assistive technology it is an alert named by the title, described by the
// message. Returns at once. UI thread only; reports nothing (without a window it writes a line on
// standard error).
void showErrorSnackbar(const QString& title, const QString& message);

// showErrorSnackbar titled "Error" unless a title is given.
void showError(const QString& message, const QString& title = QStringLiteral("Error"));

// What showErrorSnackbar shows, as snack-bar settings.
state::SnackBar errorSnackBar(const QString& title, const QString& message);

}  // namespace morphello
