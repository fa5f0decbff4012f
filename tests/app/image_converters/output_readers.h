#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imaging/codecs.h"

// Readers that take written files apart, so that tests can check what reached the bytes: JPEG frame
// headers and quantisation tables, PNG chunks and filter bytes, GIF colour tables, TIFF tags, ICO
// directories, BMP headers, WebP chunks. Each one fails the current test (GoogleTest ADD_FAILURE) on data it
// cannot walk and returns what it read so far.

struct JpegComponent {
    int id = 0;
    int horizontal = 0;  // sampling factors
    int vertical = 0;
};

struct JpegFrame {
    uint8_t startOfFrame = 0;  // marker: 0xC0 baseline, 0xC2 progressive, ...
    int width = 0, height = 0;
    std::vector<JpegComponent> components;
    std::vector<int> quantisers;  // every entry of every DQT table
};
JpegFrame readJpegFrame(imaging::ByteView jpeg);

struct PngChunk {
    std::string type;
    imaging::Bytes data;
};
std::vector<PngChunk> readPngChunks(imaging::ByteView png);

struct PngFrameRows {
    uint32_t width = 0, height = 0;
    uint8_t zlibHeader[2] = {0, 0};
    std::vector<uint8_t> filters;  // the filter byte of every row, top to bottom
};
// The image data of a non-interlaced PNG, one entry per image: the IDAT image, then (animated PNG)
// each frame held in fdAT chunks.
std::vector<PngFrameRows> readPngFrames(imaging::ByteView png);

struct GifTables {
    int globalColours = 0;          // 0 when there is no global table
    std::vector<int> localColours;  // per frame, 0 when the frame has no local table
};
GifTables readGifTables(imaging::ByteView gif);

// The tags of the first directory, each with its values widened to 64 bits.
std::map<uint16_t, std::vector<uint64_t>> readTiffTags(imaging::ByteView tiff);

struct IcoEntry {
    int width = 0, height = 0;  // 256 where the directory stores 0
    imaging::Bytes data;
};
std::vector<IcoEntry> readIcoEntries(imaging::ByteView ico);

bool startsWithPngSignature(imaging::ByteView bytes);

// The chunk names of a RIFF/WEBP file ("VP8L", ...), after checking its header and RIFF size.
std::vector<std::string> readWebPChunks(imaging::ByteView webp);

// The picture as libwebp itself decodes it, 8-bit RGBA, with its size.
struct LibwebpPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
LibwebpPicture decodeWithLibwebp(imaging::ByteView webp);
