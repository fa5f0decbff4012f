/*
 * Holds the registrant's fixed list of named entries and runs them in order, each inside its own
 * try, so a throwing entry only prints one line to standard error and the rest still run. The
 * names of entries that return normally are appended to one process-wide list, which
 * installedPlatformInstances hands out.
 */
#include "services/plugin_registrant.h"

#include <iostream>

#include "services/known_folders.h"
#include "services/open_file_dialog.h"
#include "services/url_launcher.h"

namespace services {

namespace {

// A function-local static, so the list exists on first use whichever entry point reaches it first.
std::vector<std::string>& installed() {
    static std::vector<std::string> names;
    return names;
}

template <typename T>
std::function<void()> install(void (*set)(std::unique_ptr<T>)) {
    // Each run of the returned function makes a fresh default-constructed T and hands ownership to
    // the given setter.
    return [set] { set(std::make_unique<T>()); };
}

}  // namespace

const std::vector<PluginEntry>& pluginEntries() {
    static const std::vector<PluginEntry> entries = {
        {"OpenFileDialog", install<OpenFileDialog>(&OpenFileDialog::setInstance)},
        {"KnownFolders", install<KnownFolders>(&KnownFolders::setInstance)},
        {"UrlLauncher", install<UrlLauncher>(&UrlLauncher::setInstance)},
        // Registered like the others and never called: nothing more than their names is kept.
        {"SecondFileDialog", [] {}},
        {"ImagePicker", [] {}},
        {"FileOpener", [] {}},
        {"PreferencesStore", [] {}},
    };
    return entries;
}

void runPluginEntries(const std::vector<PluginEntry>& entries) {
    for (const PluginEntry& entry : entries) {
        try {
            entry.registerWith();
            // Reached only when registerWith returned, so a throwing entry leaves no name, while
            // the empty lambdas still add theirs.
            installed().push_back(entry.name);
        } catch (const std::exception& error) {
            std::cerr << "Plug-in " << entry.name << " could not be registered: " << error.what()
                      << std::endl;
        } catch (...) {
            std::cerr << "Plug-in " << entry.name << " could not be registered" << std::endl;
        }
    }
}

void registerPlugins() {
    runPluginEntries(pluginEntries());
}

const std::vector<std::string>& installedPlatformInstances() {
    return installed();
}

}  // namespace services
