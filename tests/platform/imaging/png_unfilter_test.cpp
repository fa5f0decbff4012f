#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/png_unfilter.h"

using namespace imaging::png;

namespace {

using Row = std::vector<uint8_t>;

// The filters as the format defines them, byte by byte, into a separate row.
Row referenceUnfilter(uint8_t filter, const Row& in, const Row& prev, size_t bpp) {
    Row out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const int a = i >= bpp ? out[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        int predictor = 0;
        if (filter == FilterSub) predictor = a;
        if (filter == FilterUp) predictor = b;
        if (filter == FilterAverage) predictor = (a + b) / 2;
        if (filter == FilterPaeth) {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        out[i] = uint8_t(in[i] + predictor);
    }
    return out;
}

Row randomRow(std::mt19937& random, size_t size) {
    Row row(size);
    for (uint8_t& v : row) v = uint8_t(random());
    return row;
}

}  // namespace

// Every filter at every pixel size, on random rows of several widths: into a separate row, and in place
// as the decoder does it, with each row's output moved to the front of one buffer over the filter bytes.
TEST(PngUnfilter, MatchesTheReferenceForEveryFilterAndPixelSize) {
    std::mt19937 random(7);
    for (uint8_t filter = FilterNone; filter <= FilterPaeth; ++filter) {
        for (uint32_t bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
            for (size_t pixels : {1u, 5u, 6u, 33u, 100u}) {
                SCOPED_TRACE(testing::Message() << "filter " << int(filter) << ", bpp " << bpp << ", " << pixels << " px");
                const size_t rowBytes = pixels * bpp;
                constexpr size_t rows = 4;
                std::vector<Row> filtered, expected;
                Row above(rowBytes, 0);
                for (size_t y = 0; y < rows; ++y) {
                    filtered.push_back(randomRow(random, rowBytes));
                    expected.push_back(referenceUnfilter(filter, filtered.back(), above, bpp));
                    above = expected.back();
                }

                Row zeros(rowBytes, 0);
                for (size_t y = 0; y < rows; ++y) {
                    Row out(rowBytes);
                    ASSERT_TRUE(unfilterRow(filter, filtered[y].data(), out.data(), y == 0 ? zeros.data() : expected[y - 1].data(), rowBytes, bpp));
                    EXPECT_EQ(out, expected[y]) << "row " << y << ", separate";
                }

                Row buffer;
                for (const Row& row : filtered) {
                    buffer.push_back(filter);
                    buffer.insert(buffer.end(), row.begin(), row.end());
                }
                for (size_t y = 0; y < rows; ++y) {
                    uint8_t* out = buffer.data() + y * rowBytes;
                    const uint8_t* in = buffer.data() + y * (rowBytes + 1);
                    ASSERT_TRUE(unfilterRow(in[0], in + 1, out, y == 0 ? zeros.data() : out - rowBytes, rowBytes, bpp));
                }
                for (size_t y = 0; y < rows; ++y)
                    EXPECT_EQ(Row(buffer.begin() + y * rowBytes, buffer.begin() + (y + 1) * rowBytes), expected[y]) << "row " << y << ", in place";
            }
        }
    }
}

TEST(PngUnfilter, UnknownFilterTypesAreRefused) {
    Row in(12, 1), out(12), prev(12, 0);
    for (uint8_t filter : {5, 6, 128, 255}) EXPECT_FALSE(unfilterRow(filter, in.data(), out.data(), prev.data(), 12, 3)) << int(filter);
}

TEST(PngUnfilter, SixteenBitSamplesBecomeNative) {
    for (size_t count : {1u, 7u, 8u, 9u, 31u}) {
        Row bytes;
        std::vector<uint16_t> expected;
        for (size_t i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), {uint8_t(i + 1), uint8_t(0xf0 - i)});
            expected.push_back(uint16_t((i + 1) << 8 | (0xf0 - i)));
        }
        bigEndianToNative16(bytes.data(), count);
        std::vector<uint16_t> samples(count);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        EXPECT_EQ(samples, expected) << count << " samples";
    }
}
