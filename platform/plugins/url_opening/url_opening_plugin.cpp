#include "plugins/url_opening/url_opening_plugin.h"

#include <QDesktopServices>
#include <QUrl>

#include "engine/codec/message_codec.h"

using namespace vellum;

namespace {

bool openAddress(const std::vector<uint8_t>& message) {
    const auto value = decodeMessage(message);
    const auto* text = value ? value->get<std::string>() : nullptr;
    if (!text) return false;
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

class UrlOpeningPlugin : public Plugin {
public:
    explicit UrlOpeningPlugin(BinaryMessenger* messenger) : m_messenger(messenger) {
        m_messenger->setMessageHandler(kUrlOpeningChannel,
                                       [](std::vector<uint8_t> message, BinaryMessenger::Reply reply) {
                                           reply(encodeMessage(EncodableValue(openAddress(message))));
                                       });
    }
    ~UrlOpeningPlugin() override { m_messenger->setMessageHandler(kUrlOpeningChannel, {}); }

private:
    BinaryMessenger* m_messenger;
};

}  // namespace

void registerUrlOpeningPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<UrlOpeningPlugin>(registrar->messenger()));
}
