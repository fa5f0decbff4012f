#pragma once

#include <QString>

class QWidget;

namespace morphello {

inline constexpr char kImageSavedMessage[] = "Your image has been saved to the Downloads folder.";

// Tells the user that a result was saved: the modal "Download complete" dialog with `message` and a
// "Done" button, on the navigator nearest to `page`. A tap outside it does not close it. It closes
// itself 2 s (of the services' clock) after this call, unless "Done" or the removal of its page
// closed it first, even when another route was opened over it meanwhile; the timer never closes
// anything else. Returns at once. UI thread only; reports nothing (without a navigator nothing is
// shown).
void showSavedDialog(const QWidget* page, const QString& message = QString::fromUtf8(kImageSavedMessage));

}  // namespace morphello
