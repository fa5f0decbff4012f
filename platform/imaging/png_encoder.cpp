#include "imaging/codecs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <libdeflate.h>

#include "imaging/deflate_stripes.h"
#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/pixel_layout.h"
#include "imaging/png_chunks.h"
#include "workers/pool.h"

namespace imaging {

namespace {

using png::chunkType;

constexpr uint8_t paethFilter = 4;
constexpr uint8_t upFilter = 2;
constexpr size_t maxChunkData = 1u << 20;  // image data is split into chunks of at most this much

// Writes image data as a run of IDAT or fdAT chunks (fdAT data starts with its sequence number).
class ChunkWriter {
public:
    ChunkWriter(Bytes& out, uint32_t type, uint32_t* sequence)
        : m_out(out), m_type(type), m_sequence(sequence) {}

    void write(const uint8_t* data, size_t size) {
        while (size > 0) {
            if (!m_open) open();
            const size_t n = std::min(size, maxChunkData - m_length);
            m_out.insert(m_out.end(), data, data + n);
            m_length += n, data += n, size -= n;
            if (m_length == maxChunkData) close();
        }
    }

    void finish() {
        if (m_open) close();
    }

private:
    void open() {
        m_start = m_out.size();
        png::appendBe32(m_out, 0);  // length, patched in close()
        png::appendBe32(m_out, m_type);
        m_length = 0;
        if (m_sequence) png::appendBe32(m_out, (*m_sequence)++), m_length = 4;
        m_open = true;
    }

    void close() {
        const uint32_t length = uint32_t(m_length);
        for (int i = 0; i < 4; ++i) m_out[m_start + i] = uint8_t(length >> (24 - 8 * i));
        png::appendBe32(m_out, libdeflate_crc32(0, m_out.data() + m_start + 4, m_length + 4));
        m_open = false;
    }

    Bytes& m_out;
    uint32_t m_type;
    uint32_t* m_sequence;
    size_t m_start = 0, m_length = 0;
    bool m_open = false;
};

// Paeth predictor from left (a), up (b) and upper left (c), written without branches so that the
// row loop vectorises.
inline uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int ab = pa <= pb ? a : b;
    const int best = std::min(pa, pb);
    return uint8_t(best <= pc ? ab : c);
}

void paethRow(const uint8_t* row, const uint8_t* prev, size_t length, size_t bpp, uint8_t* out) {
    for (size_t i = 0; i < bpp; ++i) out[i] = uint8_t(row[i] - paeth(0, prev[i], 0));
    for (size_t i = bpp; i < length; ++i)
        out[i] = uint8_t(row[i] - paeth(row[i - bpp], prev[i], prev[i - bpp]));
}

void upRow(const uint8_t* row, const uint8_t* prev, size_t length, uint8_t* out) {
    for (size_t i = 0; i < length; ++i) out[i] = uint8_t(row[i] - prev[i]);
}

// One row of the frame as stored in the file: 16-bit samples big-endian.
const uint8_t* storedRow(const Image& image, const uint8_t* frame, uint64_t y, size_t rowBytes,
                         uint8_t* scratch) {
    const uint8_t* row = frame + y * rowBytes;
    if (image.hasPalette() || image.bitDepth == 8) return row;
    for (size_t i = 0; i < rowBytes; i += 2) scratch[i] = row[i + 1], scratch[i + 1] = row[i];
    return scratch;
}

// Compresses the frame's filtered rows into one zlib stream, handed to `sink` piece by piece.
void compressFrame(const Image& image, const Frame& frame, const PngOptions& options,
                   const detail::ByteSink& sink) {
    const size_t bpp = image.hasPalette() ? 1 : size_t(image.channels) * (image.bitDepth / 8);
    const size_t rowBytes = size_t(image.width) * bpp;
    auto makeRows = [&](uint64_t first, uint64_t count, uint8_t* dst) {
        std::vector<uint8_t> current(rowBytes), previous(rowBytes, 0);
        if (first > 0)
            std::copy_n(storedRow(image, frame.data.data(), first - 1, rowBytes, previous.data()), rowBytes,
                        previous.begin());
        for (uint64_t y = first; y < first + count; ++y, dst += rowBytes + 1) {
            const uint8_t* row = storedRow(image, frame.data.data(), y, rowBytes, current.data());
            if (options.filter == PngFilter::Up) {
                dst[0] = upFilter;
                upRow(row, previous.data(), rowBytes, dst + 1);
            } else {
                dst[0] = paethFilter;
                paethRow(row, previous.data(), rowBytes, bpp, dst + 1);
            }
            std::copy_n(row, rowBytes, previous.begin());
        }
    };
    detail::compressRows(image.height, rowBytes + 1, options.level, makeRows, sink);
}

// Frames are compressed apart, so several at once over the pool, a window of them at a time: the
// window bounds the compressed frames held before they are written, in order.
class FrameStreams {
public:
    FrameStreams(const Image& image, const PngOptions& options)
        : m_image(image),
          m_options(options),
          m_window(std::max<size_t>(1, 2 * size_t(workers::threadCount()))) {}

    // Frame f's zlib stream; frames are asked for in order.
    const Bytes& stream(size_t f) {
        if (f >= m_first + m_streams.size()) {
            m_first = f;
            const size_t count = std::min(m_window, m_image.frames.size() - f);
            m_streams.assign(count, Bytes());
            workers::parallelFor(count, [&](size_t i) {
                Bytes& stream = m_streams[i];
                compressFrame(m_image, m_image.frames[m_first + i], m_options,
                              [&](const uint8_t* data, size_t size) {
                                  stream.insert(stream.end(), data, data + size);
                              });
            });
        }
        return m_streams[f - m_first];
    }

private:
    const Image& m_image;
    const PngOptions m_options;
    const size_t m_window;
    size_t m_first = 0;
    std::vector<Bytes> m_streams;  // frames m_first, m_first + 1, ...
};

uint8_t colorType(const Image& image) {
    if (image.hasPalette()) return 3;
    static const uint8_t byChannels[4] = {0, 4, 2, 6};
    return byChannels[image.channels - 1];
}

// The delay as a fraction with 16-bit terms: milliseconds where they fit, else coarser units.
void appendDelay(Bytes& out, uint32_t ms) {
    uint32_t num = ms, den = 1000;
    if (num > 0xffff) num = (ms + 5) / 10, den = 100;
    if (num > 0xffff) num = std::min<uint32_t>((ms + 500) / 1000, 0xffff), den = 1;
    png::appendBe16(out, uint16_t(num));
    png::appendBe16(out, uint16_t(den));
}

}  // namespace

Bytes encodePng(const Image& image) {
    return encodePng(image, PngOptions{});
}

Bytes encodePng(const Image& image, const PngOptions& options) {
    detail::validatePicture(image);
    const uint64_t pixel = image.hasPalette() ? 1 : uint64_t(image.channels) * (image.bitDepth / 8);
    uint64_t rowBytes = 0, total = 0;
    if (!checkedMul(image.width, pixel, rowBytes) || rowBytes >= 0x7fffffffu ||
        !checkedMul(rowBytes + 1, image.height, total) || !checkedMul(total, image.frames.size(), total))
        throw ImageError(ErrorCode::Invalid, "PNG: picture too large to write");

    // Room for the worst case, reserved but not touched: the compressed data never needs to move.
    Bytes out = reservedBytes(size_t(total + total / 64 + 4096));
    out.assign(png::signature.begin(), png::signature.end());

    Bytes ihdr;
    png::appendBe32(ihdr, image.width);
    png::appendBe32(ihdr, image.height);
    ihdr.push_back(image.hasPalette() ? 8 : image.bitDepth);
    ihdr.insert(ihdr.end(), {colorType(image), 0, 0, 0});  // deflate, adaptive filtering, not interlaced
    png::appendChunk(out, chunkType("IHDR"), ihdr);

    if (image.hasPalette()) {
        Bytes plte, trns;
        for (const PaletteEntry& e : *image.palette) plte.insert(plte.end(), {e.r, e.g, e.b});
        // tRNS up to the last entry that is not opaque.
        const auto& palette = *image.palette;
        const auto last = std::find_if(palette.rbegin(), palette.rend(), [](auto& e) { return e.a != 255; });
        for (auto it = palette.begin(); it != last.base(); ++it) trns.push_back(it->a);
        png::appendChunk(out, chunkType("PLTE"), plte);
        if (!trns.empty()) png::appendChunk(out, chunkType("tRNS"), trns);
    }

    const bool animated = image.frames.size() > 1;
    if (animated) {
        Bytes actl;
        png::appendBe32(actl, uint32_t(image.frames.size()));
        png::appendBe32(actl, image.loopCount);
        png::appendChunk(out, chunkType("acTL"), actl);
    }
    std::optional<FrameStreams> frames;
    if (animated) frames.emplace(image, options);
    uint32_t sequence = 0;
    for (size_t f = 0; f < image.frames.size(); ++f) {
        if (animated) {
            // Every frame covers the whole canvas and replaces it.
            Bytes fctl;
            png::appendBe32(fctl, sequence++);
            png::appendBe32(fctl, image.width);
            png::appendBe32(fctl, image.height);
            png::appendBe32(fctl, 0);
            png::appendBe32(fctl, 0);
            appendDelay(fctl, image.frames[f].durationMs);
            fctl.insert(fctl.end(), {0, 0});  // dispose none, blend source
            png::appendChunk(out, chunkType("fcTL"), fctl);
        }
        // The first frame is the default image, so files read as a still picture show it.
        ChunkWriter writer(out, f == 0 ? chunkType("IDAT") : chunkType("fdAT"), f == 0 ? nullptr : &sequence);
        if (animated) {
            const Bytes& stream = frames->stream(f);
            writer.write(stream.data(), stream.size());
        } else {
            compressFrame(image, image.frames[f], options,
                          [&](const uint8_t* data, size_t size) { writer.write(data, size); });
        }
        writer.finish();
    }
    png::appendChunk(out, chunkType("IEND"), {});
    return out;
}

}  // namespace imaging
