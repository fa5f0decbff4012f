#include "imaging/limits.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "imaging/error.h"

namespace imaging {
namespace {

// The decompression-ratio guard refuses only a picture over both 256 MiB of samples and 1024 bytes of
// samples per byte of its file.
struct RatioCase {
    const char* name;
    uint64_t width, height, channels, frames;
    std::optional<uint64_t> fileBytes;
    bool refused;
};
void PrintTo(const RatioCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeRatio : public testing::TestWithParam<RatioCase> {};

TEST_P(DecodeRatio, RefusesOnlyWhatExceedsBothLimits) {
    const RatioCase& c = GetParam();
    auto check = [&] { checkBudget(c.width, c.height, c.channels, 1, c.frames, c.fileBytes); };
    if (!c.refused) {
        EXPECT_NO_THROW(check());
        return;
    }
    const std::string text = test::expectImageError(ErrorCode::TooLarge, check);
    const std::string claim = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_NE(text.find(claim), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(*c.fileBytes) + " bytes"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRatio,
    testing::Values(
        // 18425 x 17993 RGBA from 172 bytes: 1.3 GB.
        RatioCase{"GifScreenBomb", 18425, 17993, 4, 1, 172, true},
        // 20000 x 20000 palette indices from 1102 bytes: 400 MB.
        RatioCase{"RleBmpBomb", 20000, 20000, 1, 1, 1102, true},
        // Just over 256 MiB from a file just under 1/1024 of that.
        RatioCase{"OverBoth", 16384, 4097, 4, 1, (uint64_t(16384) * 4097 * 4) / 1024 - 1, true},
        // The same picture from a file of exactly 1/1024 of its samples.
        RatioCase{"AtTheRatio", 16384, 4096, 4, 1, uint64_t(16384) * 4096 * 4 / 1024, false},
        // 256 MiB exactly from 100 bytes: under the floor.
        RatioCase{"AtTheFloor", 16384, 4096, 4, 1, 100, false},
        // An honest 50 MiB scan of 12000 x 9000 RGB (324 MB).
        RatioCase{"HonestScan", 12000, 9000, 3, 1, 50ull << 20, false},
        // 259 frames of 1000 x 175 from a 2 MB animation.
        RatioCase{"Animation", 1000, 175, 4, 259, 2'000'000, false},
        // A picture made in memory is not read from a file.
        RatioCase{"NoFile", 18425, 17993, 4, 1, std::nullopt, false}),
    [](const testing::TestParamInfo<RatioCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imaging
