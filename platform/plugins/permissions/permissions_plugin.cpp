/*
 * Registers a plug-in whose method channel answers "checkPermission" and "requestPermission" with
 * "granted" whenever the arguments hold a text "permission" entry; any other method gets
 * not-implemented.
 */
#include "plugins/permissions/permissions_plugin.h"

#include "engine/method_channel.h"
#include "plugins/support/arguments.h"

using namespace vellum;

namespace {

class PermissionsPlugin : public Plugin {
public:
    explicit PermissionsPlugin(BinaryMessenger* messenger) : m_channel(messenger, kPermissionsChannel) {
        m_channel.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method != "checkPermission" && call.method != "requestPermission")
                return result->notImplemented();
            // A non-map argument, a missing key or a non-text value each yields nothing here, so
            // each becomes the bad-arguments error.
            if (!plugins::textArgument(plugins::mapEntry(call.arguments, "permission"))) {
                return result->error("bad-arguments", "expected {\"permission\": text}");
            }
            result->success("granted");
        });
    }

private:
    MethodChannel m_channel;
};

}  // namespace

void registerPermissionsPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<PermissionsPlugin>(registrar->messenger()));
}
