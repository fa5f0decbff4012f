/*
 * Sends an address over the URL-opening channel and decodes a single bool reply. A static slot
 * holds an optional replacement launcher, and instance() falls back to a default one that uses the
 * channel.
 */
#include "services/url_launcher.h"

#include "contracts/url_opening.h"
#include "engine/codec/message_codec.h"
#include "engine/module/bindings.h"
#include "engine/module/channel_error.h"
#include "engine/module/reply_awaitable.h"

namespace services {

namespace {

std::unique_ptr<UrlLauncher>& installed() {
    static std::unique_ptr<UrlLauncher> launcher;
    return launcher;
}

// The plug-in's own message form: the address as text, a bool back.
QCoro::Task<bool> sendAddress(QString url) {
    vellum::AppHost* host = vellum::client::appHost();
    // A missing host is reported the same way as a plug-in that does not answer.
    if (!host) throw vellum::client::MissingPluginError(kUrlOpeningChannel, "launch");
    vellum::client::ReplyAwaitable reply;
    host->send(kUrlOpeningChannel, vellum::encodeMessage(url.toStdString()), reply.callback());
    const std::vector<uint8_t> bytes = co_await reply;
    const auto decoded = vellum::decodeMessage(bytes);
    // A reply that does not decode, or that holds anything but a bool, throws as a missing plug-in
    // rather than counting as false.
    const bool* taken = decoded ? decoded->get<bool>() : nullptr;
    if (!taken) throw vellum::client::MissingPluginError(kUrlOpeningChannel, "launch");
    co_return *taken;
}

}  // namespace

QCoro::Task<bool> UrlLauncher::launch(QString url) const {
    return sendAddress(std::move(url));
}

const UrlLauncher& UrlLauncher::instance() {
    static const UrlLauncher standard;
    // An installed launcher wins; otherwise the static default is used, also after
    // setInstance(nullptr).
    return installed() ? *installed() : standard;
}

void UrlLauncher::setInstance(std::unique_ptr<UrlLauncher> launcher) {
    installed() = std::move(launcher);
}

}  // namespace services
