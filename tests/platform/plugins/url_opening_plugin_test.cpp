#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrl>

#include "engine/codec/message_codec.h"
#include "engine/module/reply_awaitable.h"
#include "fake_registrar.h"
#include "plugins/url_opening/url_opening_plugin.h"

using namespace vellum;

namespace {

// Stands in for the desktop's handler of the "morphtest" scheme.
class Handler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

std::optional<bool> sendAddress(MessengerAppHost& host, const EncodableValue& message) {
    std::optional<std::vector<uint8_t>> reply;
    host.send(kUrlOpeningChannel, encodeMessage(message),
              [&](std::vector<uint8_t> bytes) { reply = std::move(bytes); });
    if (!spinUntil([&] { return reply.has_value(); })) return std::nullopt;
    const auto decoded = decodeMessage(*reply);
    if (!decoded || !decoded->get<bool>()) return std::nullopt;
    return *decoded->get<bool>();
}

}  // namespace

TEST(UrlOpeningPlugin, trueOnlyWhenAHandlerTookTheAddress) {
    MessengerAppHost host;
    FakeRegistrar registrar(host);
    registerUrlOpeningPlugin(&registrar);
    Handler handler;
    QDesktopServices::setUrlHandler("morphtest", &handler, "open");

    EXPECT_EQ(sendAddress(host, "morphtest://review/?ProductId=ABC"), true);
    ASSERT_EQ(handler.opened.size(), 1);
    EXPECT_EQ(handler.opened[0].toString(), "morphtest://review/?ProductId=ABC");

    // Not addresses: refused without asking any handler.
    EXPECT_EQ(sendAddress(host, EncodableValue(42)), false);
    EXPECT_EQ(sendAddress(host, "no scheme at all"), false);
    EXPECT_EQ(sendAddress(host, ""), false);
    EXPECT_EQ(handler.opened.size(), 1);
    QDesktopServices::unsetUrlHandler("morphtest");
}

#include "url_opening_plugin_test.moc"
