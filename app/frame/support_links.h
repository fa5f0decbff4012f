#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include "frame/app_settings.h"

namespace morphello {

// The About and Support pages' launches. Both run on the UI thread and await the URL launcher; when
// it does not answer true they fail with a std::runtime_error, which the pages leave unhandled.

// Opens `websiteAddress` in the browser; fails with "Could not launch " + the address.
QCoro::Task<> openWebsite(AppSettings settings = appSettings());

// Opens the e-mail program on `supportEmailAddress` with `subject`; fails with "Could not open email".
QCoro::Task<> openSupportMail(QString subject, AppSettings settings = appSettings());

// "mailto:" + the address + "?subject=" + the subject escaped as a URI query component.
QUrl supportMailAddress(const QString& address, const QString& subject);

}  // namespace morphello
