/*
 * Encodes one 2000 x 1000 RGB picture and checks that decodeJpeg given a minimum width returns the
 * smallest n/8 scale at least that wide, with a buffer to match.
 */
#include <gtest/gtest.h>

#include "imaging/codecs.h"

using namespace imaging;

TEST(JpegScaledDecode, theSmallestDctScaleThatIsStillWideEnough) {
    Image picture = makeImage(2000, 1000, 3);
    for (size_t i = 0; i < picture.frames[0].data.size(); ++i) picture.frames[0].data[i] = uint8_t(i * 7 / 3);
    const Bytes jpeg = encodeJpeg(picture);
    struct Case {
        uint32_t minWidth;
        uint32_t width;
        uint32_t height;
    };
    // Scales n/8 of 2000 x 1000: 250, 500, 750, ... 2000.
    const Case cases[] = {{0, 2000, 1000},   {1, 250, 125},      {250, 250, 125},   {251, 500, 250},
                          {1000, 1000, 500}, {1999, 2000, 1000}, {5000, 2000, 1000}};
    // A minimum of 0 and one wider than the picture both give full size; 251 is one past the 1/8
    // scale's 250, so 2/8 gives 500 x 250.
    for (const Case& c : cases) {
        const Image decoded = decodeJpeg(jpeg, c.minWidth);
        EXPECT_EQ(decoded.width, c.width) << c.minWidth;
        EXPECT_EQ(decoded.height, c.height) << c.minWidth;
        EXPECT_EQ(decoded.frames[0].data.size(), size_t(c.width) * c.height * 3) << c.minWidth;
    }
}
