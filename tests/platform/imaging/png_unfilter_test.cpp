/*
 * Tests the PNG unfiltering routines against a byte-by-byte model of the five filter types.
 * unfilterRow is checked row by row, with the previous result serving as the row above.
 * unfilterInPlace is checked on whole pictures whose filtered rows are packed with their filter
 * bytes. Both must return false for a filter type above Paeth. A last test checks the conversion
 * of big-endian 16-bit samples to native order.
 */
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
        // a is the already reconstructed byte one pixel to the left, b the byte above and c the
        // byte above-left. a and c are 0 within the first pixel, and callers pass a zero row as
        // prev for the top row.
        const int a = i >= bpp ? out[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        int predictor = 0;
        if (filter == FilterSub) predictor = a;
        if (filter == FilterUp) predictor = b;
        // Uses int arithmetic, so a + b, up to 510, does not wrap before halving.
        if (filter == FilterAverage) predictor = (a + b) / 2;
        if (filter == FilterPaeth) {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Ties go to a, then b, then c. With a = 10, b = 20 and c = 15: p = 15, pa = 5, pb = 5
            // and pc = 0, so c wins.
            predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        // The sum wraps modulo 256, which the filters depend on.
        out[i] = uint8_t(in[i] + predictor);
    }
    return out;
}

// Bytes of the whole range mixed with small ones, which make the Paeth distances tie often.
Row randomRow(std::mt19937& random, size_t size) {
    Row row(size);
    for (uint8_t& v : row) v = random() % 2 ? uint8_t(random()) : uint8_t(random() % 4);
    return row;
}

}  // namespace

// Every filter at every pixel size, on random rows of several widths, into a separate row.
TEST(PngUnfilter, RowsMatchTheReferenceForEveryFilterAndPixelSize) {
    std::mt19937 random(7);
    for (uint8_t filter = FilterNone; filter <= FilterPaeth; ++filter) {
        for (uint32_t bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
            for (size_t pixels : {1u, 5u, 33u}) {
                SCOPED_TRACE(testing::Message()
                             << "filter " << int(filter) << ", bpp " << bpp << ", " << pixels << " px");
                const size_t rowBytes = pixels * bpp;
                // Starts from a zero row, as for the first row of a picture.
                Row above(rowBytes, 0);
                for (int y = 0; y < 3; ++y) {
                    const Row in = randomRow(random, rowBytes);
                    const Row expected = referenceUnfilter(filter, in, above, bpp);
                    Row out(rowBytes);
                    ASSERT_TRUE(unfilterRow(filter, in.data(), out.data(), above.data(), rowBytes, bpp));
                    EXPECT_EQ(out, expected) << "row " << y;
                    // The next row is unfiltered against the reference result, so one mismatch
                    // does not spread into the following rows' expectations.
                    above = expected;
                }
            }
        }
    }
}

// Whole pictures unfiltered in one buffer, rows moved to the front over their filter bytes: each filter
// on every row, and mixes in which Paeth rows come alone, in pairs and in odd runs.
TEST(PngUnfilter, PicturesInPlaceMatchTheReference) {
    std::vector<std::vector<uint8_t>> sequences;
    for (uint8_t filter = FilterNone; filter <= FilterPaeth; ++filter)
        sequences.push_back(std::vector<uint8_t>(5, filter));
    sequences.push_back({4, 1, 4, 4, 2, 4, 4, 4, 3, 0, 4});
    sequences.push_back({2, 4, 4, 1, 4});
    std::mt19937 random(3);
    for (const auto& filters : sequences) {
        for (uint32_t bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
            for (size_t pixels : {1u, 2u, 6u, 100u}) {
                SCOPED_TRACE(testing::Message() << "filters from " << int(filters[0]) << ", bpp " << bpp
                                                << ", " << pixels << " px");
                const size_t rowBytes = pixels * bpp;
                Row buffer, expected;
                Row above(rowBytes, 0);
                for (uint8_t filter : filters) {
                    const Row in = randomRow(random, rowBytes);
                    // For each row, the buffer holds its filter byte and then the filtered bytes,
                    // rowBytes + 1 per row.
                    buffer.push_back(filter);
                    buffer.insert(buffer.end(), in.begin(), in.end());
                    above = referenceUnfilter(filter, in, above, bpp);
                    expected.insert(expected.end(), above.begin(), above.end());
                }
                ASSERT_TRUE(unfilterInPlace(buffer.data(), rowBytes, uint32_t(filters.size()), bpp));
                // Unfiltered rows are packed at the front, rowBytes apart. The trailing bytes, one
                // per row, are dropped before comparing.
                buffer.resize(expected.size());
                EXPECT_EQ(buffer, expected);
            }
        }
    }
}

TEST(PngUnfilter, UnknownFilterTypesAreRefused) {
    Row in(12, 1), out(12), prev(12, 0);
    // 5 is the first value above Paeth.
    for (uint8_t filter : {5, 6, 128, 255}) {
        EXPECT_FALSE(unfilterRow(filter, in.data(), out.data(), prev.data(), 12, 3)) << int(filter);
        // After two good Paeth rows.
        Row picture = {4, 1, 2, 3, 4, 5, 6, 4, 1, 2, 3, 4, 5, 6, filter, 1, 2, 3, 4, 5, 6};
        // Three rows of 6 bytes (two pixels at bpp 3), each after its filter byte. The third row's
        // type is unknown, so the whole call must fail even though the first two rows are valid.
        EXPECT_FALSE(unfilterInPlace(picture.data(), 6, 3, 3)) << int(filter);
    }
}

TEST(PngUnfilter, SixteenBitSamplesBecomeNative) {
    // Counts below, at and just above 8, plus a larger odd one.
    for (size_t count : {1u, 7u, 8u, 9u, 31u}) {
        Row bytes;
        std::vector<uint16_t> expected;
        for (size_t i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), {uint8_t(i + 1), uint8_t(0xf0 - i)});
            // Sample i is stored as bytes i + 1 and 0xf0 - i, so sample 0 must read 0x01f0, that
            // is 496.
            expected.push_back(uint16_t((i + 1) << 8 | (0xf0 - i)));
        }
        bigEndianToNative16(bytes.data(), count);
        std::vector<uint16_t> samples(count);
        // memcpy reads the converted bytes as uint16_t without relying on the byte buffer's
        // alignment.
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        EXPECT_EQ(samples, expected) << count << " samples";
    }
}
