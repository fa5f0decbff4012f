/*
 * Registers every plug-in in a fixed table with the engine. Each entry pairs a key with a
 * registration function. The loop passes each function a registrar that it gets from the engine
 * under that entry's key, in table order.
 */
#include "register_plugins.h"

#include "engine/engine.h"
#include "plugins/app_services_core/app_services_core_plugin.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/file_dialog/file_dialog_plugin.h"
#include "plugins/pdf_rendering/pdf_rendering_plugin.h"
#include "plugins/permissions/permissions_plugin.h"
#include "plugins/url_opening/url_opening_plugin.h"
#include "plugins/window_sizing/window_sizing_plugin.h"

namespace {

// One row of the table: the key under which the engine's registrar is requested, and the function
// that receives that registrar.
struct PluginEntry {
    const char* key;
    void (*registerPlugin)(vellum::PluginRegistrar* registrar);
};

// The order is part of the program: plug-ins see the window's messages in this order.
constexpr PluginEntry plugins[] = {
    {"ConnectivityPlugin", registerConnectivityPlugin},
    {"FileDialogPlugin", registerFileDialogPlugin},
    {"AppServicesCorePlugin", registerAppServicesCorePlugin},
    {"PdfRenderingPlugin", registerPdfRenderingPlugin},
    {"PermissionsPlugin", registerPermissionsPlugin},
    {"UrlOpeningPlugin", registerUrlOpeningPlugin},
    {"WindowSizingPlugin", registerWindowSizingPlugin},
};

}  // namespace

void registerPlugins(vellum::Engine* registry) {
    // A registrar is fetched per entry and passed straight on; nothing is checked between calls.
    for (const PluginEntry& plugin : plugins)
        plugin.registerPlugin(vellum::pluginRegistrar(registry, plugin.key));
}
