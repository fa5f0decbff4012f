// The PNG decoder on fuzzed input. Input that starts with the PNG signature is decoded as it is;
// otherwise the first byte chooses:
// - raw: the rest of the bytes after the PNG signature;
// - built: the bytes describe an animation (canvas, colour type, frames with their regions, dispose
//   and blend operations, pixel rows) that is assembled into a well-formed APNG, so that frame
//   composition is reached far more often than by mutating compressed data.
// Every picture decoded must have the shape it claims.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "imaging/codecs.h"
#include "imaging/error.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the fuzz bytes in order; once they run out every read gives 0, so building never fails on
// short input and the rest of the description is zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t u16() { return uint16_t(byte() << 8 | byte()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// PNG stores integers most significant byte first: 300 gives 00 00 01 2C.
void be32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// A PNG chunk: data length, four-letter type, data, then CRC-32 over type and data only, which is
// why start is taken after the length.
void chunk(Bytes& out, const char* type, const Bytes& data) {
    be32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, uint32_t(crc32(0, out.data() + start, uInt(data.size() + 4))));
}

Bytes deflated(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    // The fastest zlib level suffices, as the decoder only needs a valid stream, not a small one.
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 1);
    out.resize(size);
    return out;
}

Bytes buildApng(Input& in) {
    // The five PNG colour types; channelsOf is indexed by colour type (grey 1, truecolour 3,
    // palette 1, grey with alpha 2, RGBA 4), with 0 at the unused slots 1 and 5.
    static const uint8_t colourTypes[5] = {0, 2, 3, 4, 6};
    static const uint8_t channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    // Each canvas side is 1 to 48 pixels, keeping every decode cheap.
    const uint32_t width = 1 + in.byte() % 48, height = 1 + in.byte() % 48;
    const uint8_t colourType = colourTypes[in.byte() % 5];
    static const uint8_t depths[] = {1, 2, 4, 8, 16};
    uint8_t depth = depths[in.byte() % 5];
    // PNG allows depths below 8 only for grey and palette, and no 16 for palette, so such picks
    // become 8: type 2 with depth 4 becomes 8.
    if (colourType != 0 && colourType != 3 && depth < 8) depth = 8;
    if (colourType == 3 && depth == 16) depth = 8;
    const uint32_t frames = 1 + in.byte() % 6;
    const bool defaultIsFrame = in.byte() & 1;

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    if (colourType == 3) {
        // A palette of 1 to 256 three-byte entries, and 0 to 7 transparency entries, with tRNS
        // left out when empty.
        Bytes plte(3 * (1 + in.byte())), trns(in.byte() % 8);
        for (uint8_t& b : plte) b = in.byte();
        for (uint8_t& b : trns) b = in.byte();
        chunk(png, "PLTE", plte);
        if (!trns.empty()) chunk(png, "tRNS", trns);
    }
    Bytes actl;
    be32(actl, frames);
    be32(actl, in.byte());
    chunk(png, "acTL", actl);

    auto frameData = [&](uint32_t w, uint32_t h) {
        Bytes raw;
        // Bits per row rounded up to whole bytes: width 5, palette, depth 2 gives (5*1*2+7)/8 = 2.
        const size_t rowBytes = (size_t(w) * channelsOf[colourType] * depth + 7) / 8;
        for (uint32_t y = 0; y < h; ++y) {
            // Filter types 0 to 4 are all the PNG filters, so every row's filter byte is valid.
            raw.push_back(in.byte() % 5);  // filter type
            for (size_t i = 0; i < rowBytes; ++i) raw.push_back(in.byte());
        }
        return deflated(raw);
    };
    uint32_t sequence = 0;
    // When the default image is not a frame, its full-canvas IDAT comes before any fcTL.
    if (!defaultIsFrame) chunk(png, "IDAT", frameData(width, height));
    for (uint32_t f = 0; f < frames; ++f) {
        const bool isDefault = defaultIsFrame && f == 0;
        // Other frames get a region inside the canvas: w in 1..width and x in 0..width-w, so x+w
        // never passes the edge.
        const uint32_t w = isDefault ? width : 1 + in.byte() % width;
        const uint32_t h = isDefault ? height : 1 + in.byte() % height;
        const uint32_t x = isDefault ? 0 : in.byte() % (width - w + 1);
        const uint32_t y = isDefault ? 0 : in.byte() % (height - h + 1);
        Bytes fctl;
        // fcTL and fdAT draw from one sequence counter, each taking the next number, as APNG
        // requires.
        for (uint32_t v : {sequence++, w, h, x, y}) be32(fctl, v);
        const uint16_t num = in.u16(), den = in.u16();
        fctl.insert(fctl.end(), {uint8_t(num >> 8), uint8_t(num), uint8_t(den >> 8), uint8_t(den)});
        fctl.push_back(in.byte() % 3);  // dispose
        fctl.push_back(in.byte() % 2);  // blend
        chunk(png, "fcTL", fctl);
        const Bytes data = frameData(w, h);
        if (isDefault) {
            // The default frame's pixels follow its fcTL as IDAT, which carries no sequence
            // number.
            chunk(png, "IDAT", data);
            continue;
        }
        Bytes fdat;
        be32(fdat, sequence++);
        fdat.insert(fdat.end(), data.begin(), data.end());
        chunk(png, "fdAT", fdat);
    }
    chunk(png, "IEND", {});
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Empty input has no first byte to choose a path.
    if (size == 0) return 0;
    Bytes bytes;
    if (size >= 8 && std::memcmp(data, signature, 8) == 0) {
        bytes.assign(data, data + size);
    } else if (data[0] & 1) {
        Input in(data + 1, size - 1);
        bytes = buildApng(in);
    } else {
        bytes.assign(signature, signature + 8);
        bytes.insert(bytes.end(), data + 1, data + size);
    }
    // ImageError is an expected rejection; the aborts mark decoded pictures that have no frame or
    // a frame whose size disagrees with frameBytes().
    try {
        if (std::optional<imaging::Image> image = imaging::decodePng(bytes)) {
            if (image->frames.empty()) std::abort();
            for (const imaging::Frame& frame : image->frames)
                if (frame.data.size() != image->frameBytes()) std::abort();
        }
    } catch (const imaging::ImageError&) {
    }
    return 0;
}
