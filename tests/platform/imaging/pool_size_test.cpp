/*
 * Runs each codec job once with one worker thread to get reference bytes, then again with 0, 3 and
 * 8 threads, and requires identical output every time. The jobs cover animated, striped and fast
 * PNG, ICO frames, striped JPEG, dithered GIF and frame resizing. The thread count is global to
 * the workers pool, so TearDown sets it back to the hardware thread count after each case.
 */
#include <functional>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "imaging/codecs.h"
#include "imaging/transform.h"
#include "workers/pool.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// The codecs spread stripes, rows and frames over the worker pool; what they write must not depend
// on how many threads the pool has, none included (then the calling thread does everything).
struct PoolCase {
    const char* name;
    std::function<Bytes()> run;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes pixelsOf(const Image& image) {
    // resize returns an Image, so its frames' pixels are joined into one byte string to compare
    // like an encoder's output.
    Bytes all;
    for (const Frame& frame : image.frames) all.insert(all.end(), frame.data.begin(), frame.data.end());
    return all;
}

class PoolSize : public testing::TestWithParam<PoolCase> {
protected:
    void TearDown() override { workers::setThreadCount(std::thread::hardware_concurrency()); }
};

TEST_P(PoolSize, ResultIsTheSameForEveryNumberOfThreads) {
    workers::setThreadCount(1);
    const Bytes reference = GetParam().run();
    // An empty reference would let every later comparison pass without testing anything.
    ASSERT_FALSE(reference.empty());
    for (unsigned threads : {0u, 3u, 8u}) {
        workers::setThreadCount(threads);
        EXPECT_TRUE(GetParam().run() == reference) << threads << " threads";
    }
}

// Test names come from each case's name, which gtest requires to contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Codecs, PoolSize,
    testing::Values(PoolCase{"animatedPng", [] { return encodePng(patternImage(300, 120, 4, 8, 37)); }},
                    PoolCase{"stripedPng", [] { return encodePng(patternImage(1200, 1000, 3)); }},
                    PoolCase{"stripedFastPng",
                             [] {
                                 return encodePng(patternImage(1200, 1000, 3), {1, PngFilter::Up});
                             }},
                    PoolCase{"icoFrames", [] { return encodeIco(patternImage(64, 64, 4, 8, 23)); }},
                    PoolCase{
                        "stripedJpeg",
                        [] {
                            return encodeJpeg(patternImage(1300, 900, 3), {90, ChromaSubsampling::Yuv420});
                        }},
                    PoolCase{"ditheredGif", [] { return encodeGif(patternImage(700, 450, 3)); }},
                    PoolCase{"resizedFrames",
                             [] {
                                 return pixelsOf(
                                     resize(patternImage(320, 90, 4, 8, 19), 64, 64, Interpolation::Average));
                             }}),
    [](const testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

}  // namespace
