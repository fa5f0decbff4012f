// Every file of the public corpora, good or hostile, through every decoder: each call ends in a
// picture, nothing, or an ImageError; never a crash, a hang, another exception or runaway memory.

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/limits.h"

namespace fs = std::filesystem;
using imaging::Bytes;
using imaging::ByteView;
using imaging::Image;

namespace {

// Bounds that only a hang or runaway memory passes: the slowest file decodes in a few seconds even under
// the sanitizers on a busy machine, and the memory bound is the decode budget with room for the rest.
constexpr auto timePerFile = std::chrono::seconds(180);
constexpr uint64_t peakMemoryBound = imaging::maxDecodedBytes + (1ull << 30);

struct Decoder {
    const char* name;
    std::function<std::optional<Image>(ByteView)> decode;
};

const Decoder decoders[] = {
    {"decodeImage", imaging::decodeImage},
    {"decodePng", imaging::decodePng},
    {"decodeJpeg", [](ByteView b) { return std::optional<Image>(imaging::decodeJpeg(b)); }},
    {"decodeGif", imaging::decodeGif},
    {"decodeBmp", imaging::decodeBmp},
    {"decodeIco", imaging::decodeIco},
    {"decodeTiff", imaging::decodeTiff},
    {"decodeWebP", imaging::decodeWebP},
};

// A picture a decoder hands out must be whole: encoders and transforms index it without checks.
void expectWhole(const Image& picture, const std::string& where) {
    EXPECT_GT(picture.width, 0u) << where;
    EXPECT_GT(picture.height, 0u) << where;
    EXPECT_TRUE(picture.channels >= 1 && picture.channels <= 4) << where;
    EXPECT_TRUE(picture.bitDepth == 8 || picture.bitDepth == 16) << where;
    ASSERT_FALSE(picture.frames.empty()) << where;
    for (const imaging::Frame& frame : picture.frames)
        ASSERT_EQ(frame.data.size(), picture.frameBytes()) << where;
    if (picture.hasPalette()) {
        ASSERT_TRUE(!picture.palette->empty() && picture.palette->size() <= 256) << where;
        for (const imaging::Frame& frame : picture.frames)
            for (uint8_t index : frame.data)
                ASSERT_LT(index, picture.palette->size()) << where << ": palette index";
    }
}

class Corpus : public testing::TestWithParam<const char*> {};

TEST_P(Corpus, EveryFileEndsInAPictureNothingOrAnError) {
    const fs::path folder = fs::path(MORPH_CORPUS_DIR) / GetParam();
    if (!fs::is_directory(folder)) {
        ASSERT_FALSE(imaging::test::corpusRequired()) << "no corpus at " << folder;
        GTEST_SKIP() << "no corpus at " << folder;
    }
    int files = 0, pictures = 0, nothing = 0, errors = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const Bytes bytes = imaging::test::readFile(entry.path());
        for (const Decoder& decoder : decoders) {
            const std::string where = entry.path().string() + " in " + decoder.name;
            const auto start = std::chrono::steady_clock::now();
            try {
                const std::optional<Image> picture = decoder.decode(bytes);
                if (picture) {
                    ++pictures;
                    expectWhole(*picture, where);
                } else {
                    ++nothing;
                }
            } catch (const imaging::ImageError&) {
                ++errors;
            } catch (const std::exception& other) {
                ADD_FAILURE() << where << " raised something other than ImageError: " << other.what();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, timePerFile) << where << " took too long";
            ASSERT_LT(imaging::test::peakResidentBytes(), peakMemoryBound)
                << where << " took too much memory";
        }
    }
    EXPECT_GT(files, 0) << "empty corpus folder " << folder;
    std::cout << GetParam() << ": " << files << " files; " << pictures << " pictures, " << nothing
              << " nothing, " << errors << " errors over " << std::size(decoders) << " decoders\n";
}

INSTANTIATE_TEST_SUITE_P(Folders, Corpus, testing::ValuesIn(imaging::test::survivalCorpusFolders),
                         imaging::test::corpusFolderTestName);

}  // namespace
