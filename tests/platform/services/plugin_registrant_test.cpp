/*
 * Checks the plug-in registration list: pluginEntries names seven entries in a fixed order,
 * registerPlugins appends those same names to installedPlatformInstances and sets an
 * OpenFileDialog instance, and runPluginEntries keeps going past an entry that throws, printing
 * one line for it on standard error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "services/known_folders.h"
#include "services/open_file_dialog.h"
#include "services/plugin_registrant.h"

using namespace services;

namespace {
// The expected names in their order, shared by the listing test and the registration test.
const std::vector<std::string> sevenEntries = {"OpenFileDialog",   "KnownFolders", "UrlLauncher",
                                               "SecondFileDialog", "ImagePicker",  "FileOpener",
                                               "PreferencesStore"};
}  // namespace

TEST(PluginRegistrant, theSevenEntriesInTheirOrder) {
    std::vector<std::string> names;
    for (const PluginEntry& entry : pluginEntries()) names.push_back(entry.name);
    EXPECT_EQ(names, sevenEntries);
}

TEST(PluginRegistrant, registeringInstallsThePlatformInstances) {
    // The list only grows: what this registration added is what follows the entries already there.
    OpenFileDialog::setInstance(nullptr);
    // Counted first because other cases in the same process may already have registered plug-ins.
    const size_t before = installedPlatformInstances().size();
    registerPlugins();
    // The instance was cleared above, so a non-null one now can only come from this registration.
    EXPECT_NE(OpenFileDialog::instance(), nullptr);
    const auto& installed = installedPlatformInstances();
    ASSERT_EQ(installed.size(), before + 7);
    // before is turned into a signed value for the iterator arithmetic; the tail must be the seven
    // names in order.
    EXPECT_EQ(std::vector<std::string>(installed.begin() + long(before), installed.end()), sevenEntries);
}

TEST(PluginRegistrant, aFailingEntryPrintsALineAndTheNextStillRuns) {
    std::vector<std::string> ran;
    const std::vector<PluginEntry> entries = {
        {"First", [&] { ran.push_back("First"); }},
        {"Broken", [&] { throw std::runtime_error("no backend"); }},
        {"Last", [&] { ran.push_back("Last"); }},
    };
    testing::internal::CaptureStderr();
    runPluginEntries(entries);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, (std::vector<std::string>{"First", "Last"}));
    // One line per failing entry, built from its name and the exception's what() text.
    EXPECT_EQ(errors, "Plug-in Broken could not be registered: no backend\n");
}
