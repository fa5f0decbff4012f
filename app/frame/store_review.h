#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "frame/app_settings.h"
#include "state/snack_bar.h"

namespace morphello {

// The "Rate Us" and "Privacy Policy" actions. They run on the UI thread and only await the review
// channel and the URL launcher. An error raised by either (rather than a false answer) is not caught
// here: the action ends without a snack bar.

// Asks the host to open the store's review page for `storeProductId` and, when that does not answer
// true, opens `storeProductPage` with the URL launcher. True only when one of the two was opened.
QCoro::Task<bool> requestStoreReview(AppSettings settings = appSettings());

// The "Rate Us" tap. When nothing could be opened and `context` is still shown, a plain snack bar
// of 4 s says so.
QCoro::Task<> rateApp(QPointer<QWidget> context, AppSettings settings = appSettings());

// The "Privacy Policy" tap: opens `privacyPolicyAddress`; when the launcher does not answer true (or
// the address does not parse) and `context` is still shown, a plain snack bar of 4 s says so.
QCoro::Task<> openPrivacyPolicy(QPointer<QWidget> context, AppSettings settings = appSettings());

// The plain snack bar of the two actions: `text` alone, shown for 4 s.
state::SnackBar plainSnackBar(const QString& text);

// An address of the settings as a URL, or an invalid URL when the trimmed text does not parse as an
// absolute address.
QUrl parseAddress(const QString& text);

}  // namespace morphello
