#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellum {

// What the engine is started from. Relative paths resolve against the program's own folder, so the
// program runs from any working directory.
struct EngineProject {
    std::wstring assetsPath;                       // the assets folder ("data\vellum_assets")
    std::wstring icuDataPath;                      // accepted but not required: Qt carries its own ICU data
    std::wstring aotLibraryPath;                   // the application module ("data\app.so")
    std::string entrypoint;                        // empty: the module's default entry, main
    std::vector<std::string> entrypointArguments;  // UTF-8
    int32_t option1 = 0;
    int32_t option2 = 0;
    int32_t option3 = 0;
};

// Resolves a project path: both '\' and '/' separate folders; a relative path is taken against the
// folder that holds the running program.
std::string resolveProjectPath(const std::wstring& path);

}  // namespace vellum
