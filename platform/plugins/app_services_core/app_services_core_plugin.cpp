/*
 * Answers the application-services core channel with fixed replies: the list of configured apps is
 * always empty and starting any app fails.
 */
#include "plugins/app_services_core/app_services_core_plugin.h"

#include "engine/method_channel.h"

using namespace vellum;

namespace {

class AppServicesCorePlugin : public Plugin {
public:
    explicit AppServicesCorePlugin(BinaryMessenger* messenger)
        : m_channel(messenger, kAppServicesCoreChannel) {
        m_channel.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method == "initializeCore") return result->success(EncodableList{});
            if (call.method == "initializeApp") {
                return result->error("not-configured", "no application-services app is configured");
            }
            // Any other method name on this channel gets a not-implemented reply.
            result->notImplemented();
        });
    }

private:
    MethodChannel m_channel;
};

}  // namespace

void registerAppServicesCorePlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<AppServicesCorePlugin>(registrar->messenger()));
}
