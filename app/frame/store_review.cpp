/*
 * Backs the Rate Us and Privacy Policy actions with a method channel to the host and the URL
 * launcher. requestStoreReview tries the channel when a product id is set and falls back to
 * launching the store page address. rateApp and openPrivacyPolicy report a failure with a plain
 * snack bar, but only while their context widget still exists and is not hidden. parseAddress
 * turns settings text into a URL, or an invalid one.
 */
#include "frame/store_review.h"

#include <string>

#include <QUrl>

#include "contracts/review.h"
#include "engine/module/method_channel.h"
#include "services/url_launcher.h"

namespace morphello {

namespace {

// The reporting context is part of the shown interface while it exists and has not been put away
// (a closed drawer is hidden; a page covered by another route is not).
bool isShown(const QPointer<QWidget>& context) {
    return context && !context->isHidden();
}

void showPlainSnackBar(const QPointer<QWidget>& context, const QString& text) {
    state::showSnackBar(context, plainSnackBar(text));
}

}  // namespace

state::SnackBar plainSnackBar(const QString& text) {
    state::SnackBar bar;
    bar.text = text;
    bar.duration = std::chrono::milliseconds(4000);
    return bar;
}

QUrl parseAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Blank text and text without a scheme, such as a bare host name, yield an invalid URL.
    if (text.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty()) return {};
    return url;
}

QCoro::Task<bool> requestStoreReview(AppSettings settings) {
    const QString id = settings.storeProductId.trimmed();
    if (!id.isEmpty()) {
        // A function-local static: made once on first use and shared by every later call.
        static const vellum::client::MethodChannel channel(kReviewChannel);
        // Arguments are made before the co_await: GCC 12 mishandles temporaries inside it.
        std::string method = kRequestReviewMethod;
        vellum::EncodableValue arguments = vellum::EncodableMap{{kProductIdKey, id.toStdString()}};
        const vellum::EncodableValue reply =
            co_await channel.invokeMethod(std::move(method), std::move(arguments));
        // Any reply other than a bool true, a missing or non-bool value included, falls through to
        // the store page.
        if (const bool* opened = reply.get<bool>(); opened && *opened) co_return true;
    }
    const QUrl page = parseAddress(settings.storeProductPage);
    // An invalid page address ends with false before any launch.
    if (!page.isValid()) co_return false;
    QString url = page.toString(QUrl::FullyEncoded);
    const bool opened = co_await services::launchUrl(std::move(url));
    co_return opened;
}

QCoro::Task<> rateApp(QPointer<QWidget> context, AppSettings settings) {
    const bool opened = co_await requestStoreReview(std::move(settings));
    // isShown is checked after the await, since the context may have been hidden or destroyed
    // meanwhile.
    if (!opened && isShown(context))
        showPlainSnackBar(
            context,
            QStringLiteral("Unable to open Microsoft Store review. Add ProductId in WhiteLabelConfig."));
}

QCoro::Task<> openPrivacyPolicy(QPointer<QWidget> context, AppSettings settings) {
    const QUrl address = parseAddress(settings.privacyPolicyAddress);
    bool opened = false;
    if (address.isValid()) {
        QString url = address.toString(QUrl::FullyEncoded);
        opened = co_await services::launchUrl(std::move(url));
    }
    if (!opened && isShown(context))
        showPlainSnackBar(context, QStringLiteral("Unable to open Privacy Policy"));
}

}  // namespace morphello
