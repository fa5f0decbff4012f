#include "frame/support_links.h"

#include <stdexcept>

#include "frame/store_review.h"
#include "services/url_launcher.h"

namespace morphello {

QUrl supportMailAddress(const QString& address, const QString& subject) {
    // Every reserved character of the subject is escaped (a space as %20, which mail programs read as
    // a space; "+" would stay a plus sign in a mailto address).
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(subject);
    return QUrl(QStringLiteral("mailto:") + QString::fromUtf8(QUrl::toPercentEncoding(address, "@")) +
                    QLatin1Char('?') + QString::fromLatin1(query),
                QUrl::StrictMode);
}

QCoro::Task<> openWebsite(AppSettings settings) {
    const QUrl address = parseAddress(settings.websiteAddress);
    bool opened = false;
    if (address.isValid()) {
        QString url = address.toString(QUrl::FullyEncoded);
        opened = co_await services::launchUrl(std::move(url));
    }
    if (!opened) throw std::runtime_error(("Could not launch " + settings.websiteAddress).toStdString());
}

QCoro::Task<> openSupportMail(QString subject, AppSettings settings) {
    const QUrl address = supportMailAddress(settings.supportEmailAddress, subject);
    bool opened = false;
    if (address.isValid()) {
        QString url = address.toString(QUrl::FullyEncoded);
        opened = co_await services::launchUrl(std::move(url));
    }
    if (!opened) throw std::runtime_error("Could not open email");
}

}  // namespace morphello
