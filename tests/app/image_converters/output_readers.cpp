/*
 * Parses the container structure of encoded image bytes so tests can check how an encoder wrote a
 * file rather than only what a decoder reads back. Readers cover RIFF/WebP chunks, JPEG frame and
 * quantisation headers, PNG chunks and per-frame row filters, GIF colour tables, TIFF tags, ICO
 * directory entries, and WebP pixels through libwebp. Every offset is bounds-checked with has
 * before it is read. Malformed input is reported with ADD_FAILURE, a non-fatal gtest failure, and
 * the reader returns whatever it has parsed so far.
 */
#include "output_readers.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <zlib.h>

using imaging::Bytes;
using imaging::ByteView;

namespace {

// Byte readers by endianness; the caller must have checked the range with has first.
uint32_t be16(ByteView b, size_t at) {
    return uint32_t(b[at]) << 8 | b[at + 1];
}
uint32_t be32(ByteView b, size_t at) {
    // Built from two 16-bit halves, so bytes 12 34 56 78 read as 0x12345678.
    return be16(b, at) << 16 | be16(b, at + 2);
}
uint32_t le16(ByteView b, size_t at) {
    return uint32_t(b[at + 1]) << 8 | b[at];
}
uint32_t le32(ByteView b, size_t at) {
    return le16(b, at + 2) << 16 | le16(b, at);
}

// True when size bytes starting at at fit. The test is written as a subtraction after at <= size,
// so a huge at or size cannot overflow the sum.
bool has(ByteView b, size_t at, size_t size) {
    return at <= b.size() && size <= b.size() - at;
}

// Inflates a complete zlib stream through a 64 KiB stack buffer, appending each filled part. The
// loop runs while inflate reports Z_OK. Z_STREAM_END means the stream finished; any other status,
// such as running out of input, is recorded as a failure.
Bytes inflateAll(const Bytes& compressed) {
    Bytes out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return out;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    int status = Z_OK;
    uint8_t buffer[1 << 16];
    while (status == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) ADD_FAILURE() << "PNG data is not one complete zlib stream";
    return out;
}

// Channels per PNG colour type. A palette image (type 3) stores one index per pixel, so it counts
// as one channel.
int pngChannels(uint8_t colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
    }
    ADD_FAILURE() << "PNG colour type " << int(colourType);
    return 1;
}

// Inflates one frame's data and collects the filter byte that starts each row.
PngFrameRows rowsOf(const Bytes& compressed, uint32_t width, uint32_t height, uint64_t bitsPerPixel) {
    PngFrameRows frame;
    frame.width = width;
    frame.height = height;
    if (compressed.size() >= 2) std::copy_n(compressed.begin(), 2, frame.zlibHeader);
    const Bytes raw = inflateAll(compressed);
    // Each row is one filter byte plus the pixel bits rounded up to whole bytes. At 40 pixels of
    // 8-bit RGB that is 1 + (960 + 7) / 8 = 121 bytes, and 30 rows need 3630.
    const uint64_t stride = 1 + (uint64_t(width) * bitsPerPixel + 7) / 8;
    if (raw.size() != stride * height) {
        ADD_FAILURE() << "inflated frame holds " << raw.size() << " bytes, rows need " << stride * height;
        return frame;
    }
    for (uint32_t y = 0; y < height; ++y) frame.filters.push_back(raw[y * stride]);
    return frame;
}

}  // namespace

// Lists the chunk names of a RIFF/WEBP file in order.
std::vector<std::string> readWebPChunks(ByteView webp) {
    std::vector<std::string> names;
    if (webp.size() < 12 || std::memcmp(webp.data(), "RIFF", 4) != 0 ||
        std::memcmp(webp.data() + 8, "WEBP", 4) != 0) {
        ADD_FAILURE() << "no RIFF/WEBP header";
        return names;
    }
    auto le32 = [&](size_t at) {
        return uint32_t(webp[at]) | uint32_t(webp[at + 1]) << 8 | uint32_t(webp[at + 2]) << 16 |
               uint32_t(webp[at + 3]) << 24;
    };
    // The RIFF size field counts everything after its own 8 bytes.
    EXPECT_EQ(uint64_t(le32(4)) + 8, webp.size()) << "RIFF size";
    for (size_t at = 12; at + 8 <= webp.size();) {
        names.emplace_back(reinterpret_cast<const char*>(webp.data() + at), 4);
        const uint64_t size = le32(at + 4);
        // Chunks are padded to an even length, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return names;
}

LibwebpPicture decodeWithLibwebp(ByteView webp) {
    LibwebpPicture picture;
    uint8_t* rgba = WebPDecodeRGBA(webp.data(), webp.size(), &picture.width, &picture.height);
    if (!rgba) {
        ADD_FAILURE() << "libwebp cannot decode the file";
        return picture;
    }
    // libwebp returns width * height RGBA bytes, which are copied before the buffer is released
    // with WebPFree.
    picture.rgba.assign(rgba, rgba + size_t(picture.width) * picture.height * 4);
    WebPFree(rgba);
    return picture;
}

bool startsWithPngSignature(ByteView bytes) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

// Walks the marker segments from the start of the image up to the start of scan. It records the
// quantisation table entries and the frame header: marker, size and per-component sampling
// factors.
JpegFrame readJpegFrame(ByteView jpeg) {
    JpegFrame frame;
    if (!has(jpeg, 0, 2) || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        ADD_FAILURE() << "no JPEG start of image";
        return frame;
    }
    size_t at = 2;
    while (has(jpeg, at, 4)) {
        if (jpeg[at] != 0xFF) {
            ADD_FAILURE() << "JPEG marker expected at " << at;
            return frame;
        }
        const uint8_t marker = jpeg[at + 1];
        const size_t length = be16(jpeg, at + 2);
        // A segment length counts its own 2 bytes but not the 0xFF marker pair, so the next marker
        // is at at + 2 + length.
        if (marker == 0xDA || !has(jpeg, at + 2, length)) break;  // scan data follows
        const size_t body = at + 4;
        if (marker == 0xDB) {
            for (size_t t = body; t < at + 2 + length;) {
                // The high nibble of each table's first byte gives its precision. When it is set,
                // the 64 entries are 16-bit; otherwise they are single bytes. One segment may hold
                // several tables.
                const bool wide = jpeg[t] >> 4;
                ++t;
                for (int i = 0; i < 64 && t < at + 2 + length; ++i, t += wide ? 2 : 1)
                    frame.quantisers.push_back(int(wide ? be16(jpeg, t) : jpeg[t]));
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            frame.startOfFrame = marker;
            // A frame header stores the precision byte first, then height, then width.
            frame.height = int(be16(jpeg, body + 1));
            frame.width = int(be16(jpeg, body + 3));
            const int count = jpeg[body + 5];
            for (int c = 0; c < count && has(jpeg, body + 6 + 3 * c, 3); ++c) {
                const size_t p = body + 6 + 3 * c;
                // Each component is an id, then a byte with horizontal sampling in the high nibble
                // and vertical in the low, then a table selector.
                frame.components.push_back({jpeg[p], jpeg[p + 1] >> 4, jpeg[p + 1] & 15});
            }
        }
        at += 2 + length;
    }
    if (!frame.startOfFrame) ADD_FAILURE() << "no JPEG frame header";
    return frame;
}

// Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, 12 + length bytes in
// all. The CRC is not checked. Reading stops at IEND, and a file that never reaches it is recorded
// as a failure.
std::vector<PngChunk> readPngChunks(ByteView png) {
    std::vector<PngChunk> chunks;
    if (!startsWithPngSignature(png)) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    for (size_t at = 8; has(png, at, 12);) {
        const uint32_t length = be32(png, at);
        if (!has(png, at + 8, uint64_t(length) + 4)) {
            ADD_FAILURE() << "PNG chunk runs past the end";
            break;
        }
        PngChunk chunk{std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                       Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)};
        const bool end = chunk.type == "IEND";
        chunks.push_back(std::move(chunk));
        if (end) return chunks;
        at += 12 + length;
    }
    ADD_FAILURE() << "PNG without IEND";
    return chunks;
}

// Splits a PNG or animated PNG into frames and returns each frame's row filter bytes.
std::vector<PngFrameRows> readPngFrames(ByteView png) {
    std::vector<PngFrameRows> frames;
    const std::vector<PngChunk> chunks = readPngChunks(png);
    if (chunks.empty() || chunks[0].type != "IHDR" || chunks[0].data.size() != 13) {
        ADD_FAILURE() << "PNG does not start with IHDR";
        return frames;
    }
    const Bytes& header = chunks[0].data;
    // IHDR holds width and height, then bit depth at byte 8, colour type at 9 and interlace at 12.
    // Bits per pixel is depth times channels, so 8-bit RGBA gives 32.
    const uint64_t bitsPerPixel = uint64_t(header[8]) * pngChannels(header[9]);
    if (header[12] != 0) ADD_FAILURE() << "interlaced PNG";
    uint32_t width = be32(header, 0), height = be32(header, 4);
    Bytes data;
    bool frameOpen = false;
    // Emits the data gathered so far as one frame. It does so only if an IDAT or fdAT chunk
    // arrived, so a frame control chunk that precedes the first IDAT adds no empty frame.
    auto close = [&] {
        if (frameOpen) frames.push_back(rowsOf(data, width, height, bitsPerPixel));
        data.clear();
        frameOpen = false;
    };
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == "fcTL" && chunk.data.size() == 26) {
            close();
            // A frame control chunk starts with a 4-byte sequence number, so the frame's width and
            // height sit at offsets 4 and 8.
            width = be32(chunk.data, 4);
            height = be32(chunk.data, 8);
        } else if (chunk.type == "IDAT") {
            frameOpen = true;
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
        } else if (chunk.type == "fdAT" && chunk.data.size() >= 4) {
            frameOpen = true;
            // Frame data chunks also begin with a 4-byte sequence number, which is not part of the
            // zlib stream.
            data.insert(data.end(), chunk.data.begin() + 4, chunk.data.end());
        }
    }
    // The last frame has no following frame control chunk, so it is flushed here.
    close();
    return frames;
}

// Reads the global colour table size, then one local table size per image descriptor, skipping
// extensions and image data. Parsing stops at the 0x3B trailer.
GifTables readGifTables(ByteView gif) {
    GifTables tables;
    if (!has(gif, 0, 13) || std::memcmp(gif.data(), "GIF8", 4) != 0) {
        ADD_FAILURE() << "no GIF header";
        return tables;
    }
    const uint8_t packed = gif[10];
    size_t at = 13;
    if (packed & 0x80) {
        // The low three bits n give 2 << n entries, so 7 means 256 entries and 768 bytes to skip.
        tables.globalColours = 2 << (packed & 7);
        at += 3 * size_t(tables.globalColours);
    }
    // Data sub-blocks each start with their own length byte, and a zero byte ends the sequence.
    auto skipSubBlocks = [&] {
        while (has(gif, at, 1) && gif[at] != 0) at += 1 + gif[at];
        ++at;
    };
    while (has(gif, at, 1)) {
        const uint8_t introducer = gif[at];
        if (introducer == 0x3B) return tables;
        if (introducer == 0x21) {
            // Skips the 0x21 introducer and the extension's label byte.
            at += 2;
            skipSubBlocks();
        } else if (introducer == 0x2C && has(gif, at, 10)) {
            // The image descriptor's packed byte follows the introducer and four 2-byte fields:
            // left, top, width and height.
            const uint8_t local = gif[at + 9];
            at += 10;
            int colours = 0;
            if (local & 0x80) {
                colours = 2 << (local & 7);
                at += 3 * size_t(colours);
            }
            tables.localColours.push_back(colours);
            at += 1;  // LZW minimum code size
            skipSubBlocks();
        } else {
            break;
        }
    }
    ADD_FAILURE() << "GIF without trailer";
    return tables;
}

// Reads the first image directory, in either byte order. It keeps the byte, short and long values
// of every tag, keyed by tag number.
std::map<uint16_t, std::vector<uint64_t>> readTiffTags(ByteView tiff) {
    std::map<uint16_t, std::vector<uint64_t>> tags;
    if (!has(tiff, 0, 8) ||
        !(std::memcmp(tiff.data(), "II*\0", 4) == 0 || std::memcmp(tiff.data(), "MM\0*", 4) == 0)) {
        ADD_FAILURE() << "no TIFF header";
        return tags;
    }
    const bool little = tiff[0] == 'I';
    auto u16 = [&](size_t at) { return little ? le16(tiff, at) : be16(tiff, at); };
    auto u32 = [&](size_t at) { return little ? le32(tiff, at) : be32(tiff, at); };
    // Bytes 4 to 7 give the offset of the first directory.
    const size_t ifd = u32(4);
    if (!has(tiff, ifd, 2)) {
        ADD_FAILURE() << "TIFF directory offset past the end";
        return tags;
    }
    const unsigned count = u16(ifd);
    for (unsigned i = 0; i < count && has(tiff, ifd + 2 + 12 * i, 12); ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        const uint16_t tag = uint16_t(u16(entry)), type = uint16_t(u16(entry + 2));
        const uint32_t values = u32(entry + 4);
        // Type 1 is a byte, 3 a short and 4 a long.
        const size_t size = type == 3 ? 2 : type == 4 ? 4 : type == 1 ? 1 : 0;
        if (size == 0) continue;  // rationals and the like: not read by the tests
        // Values fitting in 4 bytes are stored in the entry itself; larger ones sit at the offset
        // held there. BitsPerSample for three 8-bit samples needs 6 bytes, so it is read from the
        // offset.
        const size_t where = uint64_t(values) * size <= 4 ? entry + 8 : u32(entry + 8);
        if (!has(tiff, where, uint64_t(values) * size)) {
            ADD_FAILURE() << "TIFF tag " << tag << " values past the end";
            continue;
        }
        for (uint32_t v = 0; v < values; ++v) {
            const size_t p = where + v * size;
            tags[tag].push_back(size == 1 ? tiff[p] : size == 2 ? u16(p) : u32(p));
        }
    }
    return tags;
}

// The header must have reserved 0 and type 1. Each 16-byte directory entry gives width, height,
// the image's size at byte 8 and its offset at byte 12.
std::vector<IcoEntry> readIcoEntries(ByteView ico) {
    std::vector<IcoEntry> entries;
    if (!has(ico, 0, 6) || le16(ico, 0) != 0 || le16(ico, 2) != 1) {
        ADD_FAILURE() << "no ICO header";
        return entries;
    }
    const unsigned count = le16(ico, 4);
    for (unsigned i = 0; i < count; ++i) {
        const size_t at = 6 + 16 * size_t(i);
        if (!has(ico, at, 16)) {
            ADD_FAILURE() << "ICO directory past the end";
            break;
        }
        const uint32_t size = le32(ico, at + 8), offset = le32(ico, at + 12);
        if (!has(ico, offset, size)) {
            ADD_FAILURE() << "ICO image " << i << " past the end";
            break;
        }
        // A width or height byte of 0 stands for 256, because a byte cannot hold it.
        entries.push_back({ico[at] ? ico[at] : 256, ico[at + 1] ? ico[at + 1] : 256,
                           Bytes(ico.begin() + offset, ico.begin() + offset + size)});
    }
    return entries;
}
