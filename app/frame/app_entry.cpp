// The two entry points the engine resolves in data/app.so.
#include "engine/module/app_entry.h"
#include "frame/main.h"
#include "services/plugin_registrant.h"

VELLUM_APP_ENTRY(services::registerPlugins, morphello::main)
