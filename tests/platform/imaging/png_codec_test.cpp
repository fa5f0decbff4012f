/*
 * Round-trips a small patterned picture through the PNG encoder and decoder, comparing first-frame
 * bytes.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "imaging/codecs.h"

using namespace imaging;

TEST(Smoke, RoundTrip) {
    Image img = test::patternImage(5, 4, 3);
    Bytes png = encodePng(img);
    auto back = decodePng(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames[0].data, img.frames[0].data);
}
