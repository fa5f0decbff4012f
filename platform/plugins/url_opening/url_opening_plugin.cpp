#include "plugins/url_opening/url_opening_plugin.h"

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "engine/codec/message_codec.h"

using namespace vellum;

namespace {

// xdg-open exits when it has handed the address over (status 0) or found no handler (status 1 to 4);
// with some desktops it runs the handler in the foreground and stays. Still running after this long,
// the handler has the address.
constexpr int kHandOverMs = 3000;

// The address of a message, or an invalid URL when the message is not an absolute address.
QUrl addressOf(const std::vector<uint8_t>& message) {
    const auto value = decodeMessage(message);
    const auto* text = value ? value->get<std::string>() : nullptr;
    if (!text) return {};
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    return url;
}

// Hands `url` to the desktop's handler through xdg-open and replies whether it was taken. The reply
// comes from the event loop: the UI thread never waits for the handler.
void openWithDesktopHandler(const QUrl& url, BinaryMessenger::Reply reply, QObject* owner) {
    auto* process = new QProcess(owner);
    auto answered = std::make_shared<bool>(false);
    auto answer = [reply, answered](bool taken) {
        if (*answered) return;
        *answered = true;
        reply(encodeMessage(EncodableValue(taken)));
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         answer(false);  // no xdg-open: no handler
                         process->deleteLater();
                     });
    QTimer::singleShot(kHandOverMs, process, [answer] { answer(true); });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

class UrlOpeningPlugin : public Plugin {
public:
    explicit UrlOpeningPlugin(BinaryMessenger* messenger) : m_messenger(messenger) {
        m_messenger->setMessageHandler(kUrlOpeningChannel,
                                       [this](std::vector<uint8_t> message, BinaryMessenger::Reply reply) {
                                           const QUrl url = addressOf(message);
                                           if (url.isValid())
                                               openWithDesktopHandler(url, std::move(reply), &m_processes);
                                           else
                                               reply(encodeMessage(EncodableValue(false)));
                                       });
    }

    ~UrlOpeningPlugin() override {
        m_messenger->setMessageHandler(kUrlOpeningChannel, {});
        // A handler that xdg-open still runs belongs to the user now: it is left running (a QProcess
        // would kill it when destroyed).
        for (QProcess* process : m_processes.findChildren<QProcess*>()) {
            process->disconnect();
            process->setParent(nullptr);
        }
    }

private:
    BinaryMessenger* m_messenger;
    QObject m_processes;
};

}  // namespace

void registerUrlOpeningPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<UrlOpeningPlugin>(registrar->messenger()));
}
