#include <gtest/gtest.h>

#include <stdexcept>

#include "services/known_folders.h"
#include "services/open_file_dialog.h"
#include "services/plugin_registrant.h"

using namespace services;

TEST(PluginRegistrant, theSevenEntriesInTheirOrder) {
    std::vector<std::string> names;
    for (const PluginEntry& entry : pluginEntries()) names.push_back(entry.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"OpenFileDialog", "KnownFolders", "UrlLauncher", "SecondFileDialog",
                                        "ImagePicker", "FileOpener", "PreferencesStore"}));
}

TEST(PluginRegistrant, registeringInstallsThePlatformInstances) {
    OpenFileDialog::setInstance(nullptr);
    registerPlugins();
    EXPECT_NE(OpenFileDialog::instance(), nullptr);
    const auto& installed = installedPlatformInstances();
    ASSERT_GE(installed.size(), 7u);
    EXPECT_EQ(installed.front(), "OpenFileDialog");
    EXPECT_EQ(installed[6], "PreferencesStore");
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
    EXPECT_EQ(errors, "Plug-in Broken could not be registered: no backend\n");
}
