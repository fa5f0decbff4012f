// Every file of the public corpora through every worker: each run ends in a file that decodes again,
// nothing, or an ImageError. This reaches the encoders with every picture layout the decoders make
// (palettes, grey with alpha, 16-bit samples, odd sizes, animations).

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "image_converters/image_workers.h"
#include "imaging/error.h"

namespace fs = std::filesystem;
using imaging::Bytes;

namespace {

// A hang, not slowness: the slowest run (a 24-megapixel WebP re-encoded under the sanitizers on a
// busy machine) takes about 30 s.
constexpr auto timePerRun = std::chrono::seconds(180);

const char* const workerNames[] = {
    "convertPngToJpg",  "convertJpgToPng", "convertJpgToWebp", "convertBmpToPng",  "convertPngToBmp",
    "convertJpgToBmp",  "convertBmpToJpg", "convertTiffToPng", "convertTiffToJpg", "convertPngToTiff",
    "convertJpgToTiff", "convertPngToGif", "convertJpgToGif",  "convertGifToPng",  "convertGifToJpg",
    "convertIcoToPng",  "convertIcoToJpg", "convertPngToIco",  "convertGifToIco",
};

class CorpusThroughWorkers : public testing::TestWithParam<const char*> {};

TEST_P(CorpusThroughWorkers, EveryRunEndsInAReadableFileNothingOrAnError) {
    const fs::path folder = fs::path(MORPH_CORPUS_DIR) / GetParam();
    if (!fs::is_directory(folder)) {
        ASSERT_FALSE(imaging::test::corpusRequired()) << "no corpus at " << folder;
        GTEST_SKIP() << "no corpus at " << folder;
    }
    int written = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const Bytes bytes = imaging::test::readFile(entry.path());
        for (const char* name : workerNames) {
            const std::string where = entry.path().string() + " in " + name;
            const auto start = std::chrono::steady_clock::now();
            testing::internal::CaptureStdout();  // convertPngToIco prints its errors
            try {
                const std::optional<Bytes> result = findImageWorker(name)(bytes);
                if (result) {
                    ++written;
                    EXPECT_TRUE(imaging::decodeImage(*result))
                        << where << " wrote a file that does not decode";
                }
            } catch (const imaging::ImageError&) {
            } catch (const std::exception& other) {
                ADD_FAILURE() << where << " raised something other than ImageError: " << other.what();
            }
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_TRUE(printed.empty() || printed.rfind("Conversion Error: ", 0) == 0)
                << where << ": " << printed;
            EXPECT_LT(std::chrono::steady_clock::now() - start, timePerRun) << where << " took too long";
        }
    }
    EXPECT_GT(written, 0) << "no file of " << folder << " converted at all";
}

INSTANTIATE_TEST_SUITE_P(Folders, CorpusThroughWorkers,
                         testing::ValuesIn(imaging::test::survivalCorpusFolders),
                         imaging::test::corpusFolderTestName);

}  // namespace
