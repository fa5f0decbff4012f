/*
 * Tests the JPEG encoder and decoder against plain libjpeg. Helpers write files with libjpeg, both
 * in layouts the encoder never produces and as a one-pass reference; they also walk the marker
 * segments before the first SOS to inspect SOF0, DQT, DRI and APP1, count markers, and decode with
 * libjpeg while counting its warnings. Encoder tests check the frame header, the quality 100
 * tables and round-trip pixels for many layouts, and that striped encodes equal a single pass byte
 * for byte at any thread count. Decoder tests cover progressive streams, truncation, caps on scans
 * and on corrupt-data warnings, grey, Adobe CMYK and YCCK, and claimed sizes the data cannot back.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "fixtures.h"
#include "fixtures_synthetic.h"
#include "imaging/codecs.h"
#include "imaging/error.h"
#include "workers/pool.h"

namespace imaging {
namespace {

using synthetic::maxDifference;
using synthetic::pattern;

// JPEG stores lengths and sizes big-endian: the bytes 0x0f 0xa0 read as 4000.
uint16_t be16(const Bytes& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

// Marker segments of a JPEG file up to and including the first SOS.
struct Segment {
    // The byte after 0xFF, such as 0xc0 for SOF0 or 0xda for SOS.
    uint8_t marker;
    size_t at;  // offset of the 0xFF
    // The segment's length field, which counts its own two bytes but not the marker, so the next
    // segment starts at at + 2 + length.
    size_t length;
};

// Starts at 2 to skip SOI, which has no length, and expects segments to follow one another with no
// fill bytes. It stops at SOS because entropy-coded data follow with no length to skip by; a file
// that ends earlier gives only the segments read so far.
std::vector<Segment> headerSegments(const Bytes& file) {
    std::vector<Segment> segments;
    for (size_t at = 2; at + 4 <= file.size();) {
        const Segment s{file[at + 1], at, be16(file, at + 2)};
        segments.push_back(s);
        if (s.marker == 0xda) break;
        at += 2 + s.length;
    }
    return segments;
}

const Segment* find(const std::vector<Segment>& segments, uint8_t marker) {
    for (const Segment& s : segments)
        if (s.marker == marker) return &s;
    return nullptr;
}

// Markers in the entropy-coded data (everything but stuffed 0xFF00 and fill bytes).
int countMarkers(const Bytes& file, uint8_t low, uint8_t high) {
    // Scans the whole file, headers included, with both bounds inclusive; entropy-coded data
    // follow each 0xFF data byte with 0x00, so only real markers match a range that excludes 0x00.
    int count = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xff && file[i + 1] >= low && file[i + 1] <= high) ++count;
    return count;
}

// input is the colour space of the rows handed to libjpeg, stored the one written into the file,
// and components the bytes per input pixel; script, when set, is a scan script of scans entries
// used instead of libjpeg's default.
struct LibjpegFile {
    J_COLOR_SPACE input;
    J_COLOR_SPACE stored;
    int components;
    const jpeg_scan_info* script = nullptr;
    int scans = 0;
    bool progressive = false;  // libjpeg's standard progression (spectral selection and refinement)
};

// Writes a JPEG with plain libjpeg, for layouts our encoder never produces.
Bytes writeWithLibjpeg(const LibjpegFile& file, uint32_t width, uint32_t height,
                       const std::vector<uint8_t>& pixels) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself; its bytes are copied out and the
    // buffer freed with std::free once the compressor is destroyed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = file.components;
    cinfo.in_color_space = file.input;
    jpeg_set_defaults(&cinfo);
    // Called after jpeg_set_defaults so the stored space overrides the default; for CMYK and YCCK
    // libjpeg also writes the Adobe marker the inverted-ink test depends on.
    jpeg_set_colorspace(&cinfo, file.stored);
    // TRUE limits the quantisation tables to baseline 8-bit entries.
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (file.script) {
        cinfo.scan_info = file.script;
        cinfo.num_scans = file.scans;
    }
    // Applied after any script, so a progressive file takes libjpeg's standard progression.
    if (file.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (uint32_t y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(y) * width * file.components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A grey progressive file whose last scan (all AC coefficients, no successive approximation) can be
// repeated without a single libjpeg warning; `junk` puts a stray byte before each repeat, which
// libjpeg reports as a corrupt-data warning.
Bytes progressiveWithRepeatedScan(int repeats, bool junk) {
    // Two scans of the one component: DC only (spectral range 0..0), then one AC scan over 1..63.
    // Ah and Al are zero in both, so neither is a refinement, and a repeat of the second scan sets
    // the same coefficients again.
    static const jpeg_scan_info script[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    const Image picture = pattern(16, 16, 1);
    const Bytes file =
        writeWithLibjpeg({JCS_GRAYSCALE, JCS_GRAYSCALE, 1, script, 2}, 16, 16, picture.frames[0].data);
    // The last scan with the table segment libjpeg writes right before it.
    size_t lastSos = 0;
    // 0xFF 0xDA cannot occur inside entropy-coded data, so the last match is the SOS of the last
    // scan.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xff && file[i + 1] == 0xda) lastSos = i;
    size_t start = lastSos;
    // start moves back to a table segment (0xC4) only when that segment ends exactly at the last
    // SOS; otherwise each repeat copies the scan alone.
    for (size_t i = 0; i + 4 <= lastSos; ++i)
        if (file[i] == 0xff && file[i + 1] == 0xc4 && i + 2 + be16(file, i + 2) == lastSos) start = i;
    // The file without its 2-byte EOI. Each repeat appends the table segment, the optional stray
    // byte, then the scan up to EOI, and one EOI closes the result; with repeats = 3 the stream
    // holds 5 scans.
    Bytes out(file.begin(), file.end() - 2);
    for (int i = 0; i < repeats; ++i) {
        out.insert(out.end(), file.begin() + start, file.begin() + lastSos);
        if (junk) out.push_back(0x00);  // between two marker segments: "extraneous bytes"
        out.insert(out.end(), file.begin() + lastSos, file.end() - 2);
    }
    out.insert(out.end(), {0xff, 0xd9});
    return out;
}

// Builds the 8-bit RGB the decoder should give back. Palette indices are looked up, one- and
// two-channel sources repeat channel 0 in all three, and only the first three channels are read,
// which drops alpha. 16-bit samples are rounded by (v + 128) / 257, so 32896 gives 128 and 65535
// gives 255.
Image expectedRgb(const Image& source) {
    Image rgb = makeImage(source.width, source.height, 3);
    for (uint32_t y = 0; y < source.height; ++y)
        for (uint32_t x = 0; x < source.width; ++x)
            for (uint8_t c = 0; c < 3; ++c) {
                uint16_t v;
                if (source.hasPalette()) {
                    const PaletteEntry e = (*source.palette)[source.frames[0].data[y * source.width + x]];
                    v = c == 0 ? e.r : c == 1 ? e.g : e.b;
                } else {
                    v = synthetic::sampleAt(source, x, y, source.channels <= 2 ? 0 : c);
                    if (source.bitDepth == 16) v = uint16_t((v + 128) / 257);
                }
                rgb.frames[0].data[(size_t(y) * source.width + x) * 3 + c] = uint8_t(v);
            }
    return rgb;
}

// Four colours in runs of 37 pixels that cross row ends ((i / 37) % 4, so pixel 40 is index 1);
// the frame is reassigned to one index byte per pixel although channels is 3.
Image palettePicture(uint32_t width, uint32_t height) {
    Image image = makeImage(width, height, 3);
    image.palette = std::vector<PaletteEntry>{{255, 0, 0}, {0, 200, 0}, {10, 20, 250}, {240, 240, 240}};
    image.frames[0].data.assign(size_t(width) * height, 0);
    for (size_t i = 0; i < image.frames[0].data.size(); ++i) image.frames[0].data[i] = uint8_t((i / 37) % 4);
    return image;
}

struct EncodeCase {
    const char* name;
    uint32_t width, height;
    uint8_t channels, bitDepth;
    bool palette;
    ChromaSubsampling chroma;
    // The largest per-sample difference allowed between the decoded picture and expectedRgb.
    int tolerance;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegEncode : public testing::TestWithParam<EncodeCase> {};

// Baseline frame header, three components, the asked sampling, quality 100 tables, and pixels that
// decode back close to the source (alpha dropped, grey and palette expanded, 16 bits reduced).
TEST_P(JpegEncode, WritesBaselineThreeComponentsWithAskedSampling) {
    const EncodeCase& c = GetParam();
    const Image source =
        c.palette ? palettePicture(c.width, c.height) : pattern(c.width, c.height, c.channels, c.bitDepth);
    const Bytes file = encodeJpeg(source, {100, c.chroma});

    const auto segments = headerSegments(file);
    // After marker and length, SOF holds precision at +4, height at +5, width at +7 and the
    // component count at +9, then three bytes per component (id, sampling, table), so the sampling
    // bytes sit at +11, +14 and +17. SOF1 and SOF2 must be absent: no extended or progressive
    // frame.
    const Segment* sof = find(segments, 0xc0);
    ASSERT_NE(sof, nullptr) << "no SOF0";
    EXPECT_EQ(find(segments, 0xc1), nullptr);
    EXPECT_EQ(find(segments, 0xc2), nullptr);
    EXPECT_EQ(file[sof->at + 4], 8);  // precision
    EXPECT_EQ(be16(file, sof->at + 5), c.height);
    EXPECT_EQ(be16(file, sof->at + 7), c.width);
    ASSERT_EQ(file[sof->at + 9], 3);
    // Sampling has horizontal in the high nibble and vertical in the low: 0x22 puts luma at twice
    // the chroma rate both ways for 4:2:0, 0x11 is 4:4:4. Chroma is always 0x11, and grey and
    // palette sources still get three components.
    const uint8_t luma = c.chroma == ChromaSubsampling::Yuv420 ? 0x22 : 0x11;
    EXPECT_EQ(file[sof->at + 11], luma);
    EXPECT_EQ(file[sof->at + 14], 0x11);
    EXPECT_EQ(file[sof->at + 17], 0x11);

    int tables = 0;
    for (const Segment& s : segments) {
        if (s.marker != 0xdb) continue;
        // A DQT segment may hold several tables, each one precision/id byte plus 64 one-byte
        // entries, 65 bytes in all, from at + 4 to the segment's end. At quality 100 every entry
        // is 1, and one luma plus one chroma table make two, whether they come in one segment or
        // two.
        for (size_t at = s.at + 4; at < s.at + 2 + s.length; at += 65, ++tables) {
            ASSERT_EQ(file[at] >> 4, 0) << "8-bit table";
            for (int i = 1; i <= 64; ++i) ASSERT_EQ(file[at + i], 1);
        }
    }
    EXPECT_EQ(tables, 2);

    const Image decoded = decodeJpeg(file);
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    ASSERT_EQ(decoded.channels, 3);
    EXPECT_LE(maxDifference(decoded, expectedRgb(source)), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JpegEncode,
    testing::Values(EncodeCase{"rgb444", 40, 24, 3, 8, false, ChromaSubsampling::Yuv444, 5},
                    EncodeCase{"rgb420", 40, 24, 3, 8, false, ChromaSubsampling::Yuv420, 16},
                    EncodeCase{"rgbaDropsAlpha", 33, 17, 4, 8, false, ChromaSubsampling::Yuv444, 5},
                    EncodeCase{"grey", 31, 9, 1, 8, false, ChromaSubsampling::Yuv420, 3},
                    EncodeCase{"greyAlpha", 9, 31, 2, 8, false, ChromaSubsampling::Yuv444, 5},
                    EncodeCase{"rgb16", 20, 20, 3, 16, false, ChromaSubsampling::Yuv444, 5},
                    EncodeCase{"rgba16", 20, 20, 4, 16, false, ChromaSubsampling::Yuv420, 16},
                    EncodeCase{"palette", 50, 30, 3, 8, true, ChromaSubsampling::Yuv444, 6},
                    EncodeCase{"onePixel", 1, 1, 3, 8, false, ChromaSubsampling::Yuv420, 3},
                    // Large enough for the striped parallel path; sides that are no multiple of a MCU.
                    EncodeCase{"stripedRgb420", 1501, 1203, 3, 8, false, ChromaSubsampling::Yuv420, 16},
                    EncodeCase{"stripedRgba444", 1203, 1001, 4, 8, false, ChromaSubsampling::Yuv444, 5},
                    EncodeCase{"stripedGrey420", 1100, 1000, 1, 8, false, ChromaSubsampling::Yuv420, 3}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// Decodes with plain libjpeg and reports its warnings.
Image decodeWithLibjpeg(const Bytes& file, long& warnings) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    // The no-op output_message keeps warnings off the console; libjpeg still counts each one in
    // num_warnings, which is read before the decompressor is destroyed.
    errors.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Asking for RGB makes grey and colour files alike come out with three channels.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Image image = makeImage(cinfo.output_width, cinfo.output_height, 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.frames[0].data.data() + size_t(cinfo.output_scanline) * image.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    warnings = errors.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return image;
}

TEST(JpegEncodeStriped, IsOneCleanStreamWithRestartMarkers) {
    const Image source = pattern(2000, 1500, 3);
    const Bytes file = encodeJpeg(source, {100, ChromaSubsampling::Yuv420});
    const auto segments = headerSegments(file);
    const Segment* dri = find(segments, 0xdd);
    ASSERT_NE(dri, nullptr);
    // The DRI interval, in MCUs, follows the length at +4; zero would mean no restarts.
    EXPECT_GT(be16(file, dri->at + 4), 0);
    // Restart markers must appear, but SOI, SOS and EOI only once each, so the stripes share a
    // single scan instead of forming separate files.
    EXPECT_GT(countMarkers(file, 0xd0, 0xd7), 0);
    EXPECT_EQ(countMarkers(file, 0xd8, 0xd8), 1);
    EXPECT_EQ(countMarkers(file, 0xd9, 0xd9), 1);
    EXPECT_EQ(countMarkers(file, 0xda, 0xda), 1);

    long warnings = -1;
    const Image reference = decodeWithLibjpeg(file, warnings);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(maxDifference(reference, decodeJpeg(file)), 0);
    EXPECT_LE(maxDifference(reference, source), 16);
}

// The whole picture in one pass with plain libjpeg, with the settings the encoder documents and the
// given restart interval; `app1` is written as an APP1 marker when it is not empty.
Bytes singlePassWithLibjpeg(const Image& rgb, const JpegOptions& options, unsigned restartInterval,
                            const Bytes& app1) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = rgb.width;
    cinfo.image_height = rgb.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // The integer DCT, the standard Huffman tables and these sampling factors have to match the
    // encoder exactly, or the byte comparison in JpegStripedBytes fails.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = FALSE;
    const int luma = options.chroma == ChromaSubsampling::Yuv420 ? 2 : 1;
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = luma;
    for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.restart_interval = restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_marker is only allowed between jpeg_start_compress and the first scanline, which
    // puts APP1 after the start-of-file headers and before the tables; app1 is the payload without
    // its marker and length bytes.
    if (!app1.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    for (uint32_t y = 0; y < rgb.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.frames[0].data.data() + size_t(y) * rgb.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct StripedCase {
    const char* name;
    ChromaSubsampling chroma;
    unsigned threads;  // of the worker pool
    // 1 writes no APP1, as the striped test checks; any other value makes the encoder write one.
    uint16_t orientation;
};

void PrintTo(const StripedCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegStripedBytes : public testing::TestWithParam<StripedCase> {
protected:
    // Restores the pool to one thread per hardware thread so later tests do not inherit the 1 or 8
    // threads a case set.
    void TearDown() override { workers::setThreadCount(std::thread::hardware_concurrency()); }
};

// The stripes joined under one header are byte for byte what one pass over the whole picture writes
// with the same restart interval, however many threads encode the stripes.
TEST_P(JpegStripedBytes, EqualSinglePassEncodeWithTheSameRestartInterval) {
    const StripedCase& c = GetParam();
    workers::setThreadCount(c.threads);
    Image source = pattern(1031, 1100, 3);  // over 1 MP; neither side a multiple of a MCU
    source.orientation = c.orientation;
    const JpegOptions options{92, c.chroma};
    const Bytes striped = encodeJpeg(source, options);

    const auto segments = headerSegments(striped);
    const Segment* dri = find(segments, 0xdd);
    ASSERT_NE(dri, nullptr);
    ASSERT_GT(countMarkers(striped, 0xd0, 0xd7), 1);
    Bytes app1;
    // The encoder's APP1 payload, from after the length bytes to the segment's end, goes to the
    // reference so both files carry the same EXIF bytes.
    if (const Segment* exif = find(segments, 0xe1))
        app1.assign(striped.begin() + exif->at + 4, striped.begin() + exif->at + 2 + exif->length);
    EXPECT_EQ(app1.empty(), c.orientation == 1);

    // The restart interval is taken from the striped file's DRI so the reference restarts at the
    // same MCUs; sizes are compared first so a mismatch fails without dumping both files.
    const Bytes reference = singlePassWithLibjpeg(source, options, be16(striped, dri->at + 4), app1);
    ASSERT_EQ(striped.size(), reference.size());
    EXPECT_TRUE(striped == reference);
}

INSTANTIATE_TEST_SUITE_P(
    ChromaAndThreads, JpegStripedBytes,
    testing::Values(StripedCase{"yuv420OneThread", ChromaSubsampling::Yuv420, 1, 1},
                    StripedCase{"yuv420EightThreads", ChromaSubsampling::Yuv420, 8, 1},
                    StripedCase{"yuv444OneThread", ChromaSubsampling::Yuv444, 1, 1},
                    StripedCase{"yuv444EightThreads", ChromaSubsampling::Yuv444, 8, 1},
                    StripedCase{"yuv420WithOrientation", ChromaSubsampling::Yuv420, 8, 6}),
    [](const testing::TestParamInfo<StripedCase>& info) { return std::string(info.param.name); });

TEST(JpegOrientation, IsWrittenAsExifAndReadBack) {
    for (uint16_t orientation : {1, 3, 6, 8}) {
        Image source = pattern(24, 16, 3);
        source.orientation = orientation;
        const Bytes file = encodeJpeg(source);
        EXPECT_EQ(decodeJpeg(file).orientation, orientation);
        const auto segments = headerSegments(file);
        const Segment* app1 = find(segments, 0xe1);
        // Orientation 1 writes no APP1; any other value writes one whose payload starts with the
        // six-byte EXIF identifier, and decoding gives the value back.
        EXPECT_EQ(app1 != nullptr, orientation != 1) << orientation;
        if (app1) {
            EXPECT_EQ(std::memcmp(file.data() + app1->at + 4, "Exif\0\0", 6), 0);
        }
    }
}

TEST(JpegDecode, RaisesForBytesThatAreNoJpeg) {
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    Bytes noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    const Bytes onlySoi = {0xff, 0xd8};
    const Bytes soiThenNothing = {0xff, 0xd8, 0xff};
    // Each input must throw ImageError: nothing, the start of a PNG, 4096 bytes of fixed
    // pseudo-random noise, a bare SOI, and SOI followed by a lone 0xFF.
    for (const Bytes& bytes : {Bytes{}, png, noise, onlySoi, soiThenNothing})
        EXPECT_THROW(decodeJpeg(bytes), ImageError) << bytes.size() << " bytes";
}

TEST(JpegDecode, RaisesDamagedForTruncatedData) {
    const Bytes file = encodeJpeg(pattern(64, 48, 3));
    // Cuts at three fifths, 40 bytes short of the end, and after 200 bytes; each must throw
    // Damaged.
    for (size_t keep : {file.size() * 3 / 5, file.size() - 40, size_t(200)}) {
        SCOPED_TRACE(testing::Message() << keep << " of " << file.size() << " bytes");
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodeJpeg(ByteView(file.data(), keep)); });
    }
}

// A progressive stream carries the same coefficients as a baseline one in several passes over the
// whole picture, kept in memory between scans: both must decode to the same pixels, also for a tall
// picture whose coefficients are given back while its rows are made, and a progressive stream cut
// anywhere is damaged.
TEST(JpegDecode, ProgressiveStreamsDecodeLikeBaselineAndFailWhenCut) {
    // Both files come from libjpeg with the same quality and colour space, so they carry the same
    // quantised coefficients and must decode to identical bytes, not merely close ones. More than
    // five SOS markers confirm the progressive file really has several scans.
    for (auto [width, height] : {std::pair{77u, 45u}, std::pair{640u, 4800u}}) {
        const Image picture = pattern(width, height, 3);
        const Bytes baseline =
            writeWithLibjpeg({JCS_RGB, JCS_YCbCr, 3}, width, height, picture.frames[0].data);
        LibjpegFile layout{JCS_RGB, JCS_YCbCr, 3};
        layout.progressive = true;
        const Bytes progressive = writeWithLibjpeg(layout, width, height, picture.frames[0].data);
        ASSERT_GT(countMarkers(progressive, 0xda, 0xda), 5);
        EXPECT_EQ(decodeJpeg(progressive).frames[0].data, decodeJpeg(baseline).frames[0].data)
            << width << "x" << height;
        for (size_t keep : {progressive.size() / 4, progressive.size() / 2, progressive.size() - 20}) {
            SCOPED_TRACE(testing::Message() << keep << " of " << progressive.size() << " bytes");
            imaging::test::expectImageError(ErrorCode::Damaged,
                                            [&] { decodeJpeg(ByteView(progressive.data(), keep)); });
        }
    }
}

// A header that claims far more blocks than the data could code is refused before the picture
// is allocated; the progressive case keeps its scans, so only the claimed size differs.
TEST(JpegDecode, RefusesDataTooShortForTheClaimedSize) {
    // Runs on a baseline file from the encoder and a progressive one from libjpeg; the last SOF0
    // or SOF2 found is the one patched.
    for (Bytes file : {encodeJpeg(pattern(16, 16, 3)), progressiveWithRepeatedScan(1, false)}) {
        const auto segments = headerSegments(file);
        const Segment* sof = nullptr;
        for (const Segment& s : segments)
            if (s.marker == 0xc0 || s.marker == 0xc2) sof = &s;
        ASSERT_NE(sof, nullptr);
        // Height then width become 0x0fa0. At 4000 x 4000 a full-rate component has 250,000 8 x 8
        // blocks, against the 4 blocks that 16 x 16 pixels of data code, so the error is Damaged
        // and not TooLarge.
        file[sof->at + 5] = file[sof->at + 7] = 0x0f;  // 4000 x 4000
        file[sof->at + 6] = file[sof->at + 8] = 0xa0;
        imaging::test::expectImageError(ErrorCode::Damaged, [&] { decodeJpeg(file); });
    }
}

// Three repeats give 5 scans and decode; 1100 repeats give 1102 scans, past the decoder's cap, and
// the error text must mention scans.
TEST(JpegDecode, CapsTheNumberOfScans) {
    EXPECT_EQ(decodeJpeg(progressiveWithRepeatedScan(3, false)).width, 16u);
    const std::string text = imaging::test::expectImageError(
        ErrorCode::Damaged, [&] { decodeJpeg(progressiveWithRepeatedScan(1100, false)); });
    EXPECT_NE(text.find("scans"), std::string::npos) << text;
}

// Each stray byte costs one corrupt-data warning: 5 are tolerated, while 150 exceed the cap and
// the message must mention corrupt.
TEST(JpegDecode, CapsCorruptDataWarnings) {
    EXPECT_EQ(decodeJpeg(progressiveWithRepeatedScan(5, true)).width, 16u);
    const std::string text = imaging::test::expectImageError(
        ErrorCode::Damaged, [&] { decodeJpeg(progressiveWithRepeatedScan(150, true)); });
    EXPECT_NE(text.find("corrupt"), std::string::npos) << text;
}

// A file libjpeg writes as grey must decode to one channel, not be expanded to RGB.
TEST(JpegDecode, KeepsGreyAsOneChannel) {
    const Image grey = pattern(20, 12, 1);
    const Bytes file = writeWithLibjpeg({JCS_GRAYSCALE, JCS_GRAYSCALE, 1}, 20, 12, grey.frames[0].data);
    const Image decoded = decodeJpeg(file);
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_LE(maxDifference(decoded, grey), 4);
}

TEST(JpegDecode, TurnsAdobeCmykAndYcckIntoRgb) {
    // Adobe files store inverted inks: 255 is no ink. These are magenta, full black and white.
    const uint8_t inks[][4] = {{255, 0, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 255}};
    const uint8_t rgb[][3] = {{255, 0, 255}, {0, 0, 0}, {255, 255, 255}};
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        std::vector<uint8_t> pixels;
        for (const auto& ink : inks)
            for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), ink, ink + 4);
        // 8 x 24 pixels, with each ink filling an 8 x 8 band (64 pixels) stacked one above
        // another; reading at x 4, y band * 8 + 4 samples the middle of each band.
        const Bytes file = writeWithLibjpeg({JCS_CMYK, stored, 4}, 8, 24, pixels);
        const Image decoded = decodeJpeg(file);
        ASSERT_EQ(decoded.channels, 3);
        for (int band = 0; band < 3; ++band)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(synthetic::sampleAt(decoded, 4, band * 8 + 4, uint8_t(c)), rgb[band][c], 3)
                    << "band " << band << " channel " << c << " stored " << stored;
    }
}

// Same patch as the 4000 x 4000 case with equally short data, but 0xea60 is 60000 per side, beyond
// the size budget, so the error is TooLarge rather than Damaged.
TEST(JpegDecode, RefusesAHugeClaimedSizeAsTooLarge) {
    Bytes file = encodeJpeg(pattern(16, 16, 3));
    const auto segments = headerSegments(file);
    const Segment* sof = find(segments, 0xc0);
    ASSERT_NE(sof, nullptr);
    file[sof->at + 5] = file[sof->at + 7] = 0xea;  // 60000 x 60000
    file[sof->at + 6] = file[sof->at + 8] = 0x60;
    imaging::test::expectImageError(ErrorCode::TooLarge, [&] { decodeJpeg(file); });
}

}  // namespace
}  // namespace imaging
