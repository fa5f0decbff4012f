#pragma once

#include <functional>
#include <string>
#include <vector>

// The application's plug-in registrant: installs the platform instances of its seven plug-ins, each in
// its own guard (a failing entry prints one line on standard error and the next one still runs).
namespace services {

struct PluginEntry {
    std::string name;
    std::function<void()> registerWith;
};

// The seven entries in their order: open-file dialog, known folders, URL opening, then the four the
// application never calls (a second file dialog, an image picker, a file opener, a preferences store).
const std::vector<PluginEntry>& pluginEntries();
// Runs the given entries, each in its own guard.
void runPluginEntries(const std::vector<PluginEntry>& entries);
// Runs pluginEntries(): the registrant the module exports.
void registerPlugins();

// Names of the platform instances installed so far, in order (the four never-called plug-ins have no
// other trace).
const std::vector<std::string>& installedPlatformInstances();

}  // namespace services
