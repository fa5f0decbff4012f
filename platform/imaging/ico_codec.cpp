#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/codecs.h"
#include "imaging/dib.h"
#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/little_endian.h"
#include "imaging/pixel_layout.h"
#include "imaging/pixel_rows.h"
#include "imaging/png_chunks.h"
#include "imaging/png_decoder.h"
#include "workers/pool.h"

// Icon and cursor files: a directory of entries, each a PNG stream or a headerless DIB with an AND mask.
namespace imaging {

namespace {

constexpr uint32_t directoryHeader = 6;
constexpr uint32_t directoryEntry = 16;

[[noreturn]] void damaged(const std::string& what) {
    throw ImageError(ErrorCode::Damaged, "ICO: " + what);
}

struct Entry {
    ByteView data;
    bool png = false;
    uint32_t width = 0, height = 0;
};

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The entry's own header tells its size; the directory's width and height bytes are not trusted.
void readEntrySize(Entry& entry) {
    if (!entry.png) {
        const dib::Size size = dib::readSize(entry.data, 0, dib::Container::IconEntry);
        entry.width = size.width, entry.height = size.height;
        return;
    }
    if (entry.data.size() < 24 || std::memcmp(entry.data.data() + 12, "IHDR", 4) != 0)
        damaged("PNG entry without a header");
    entry.width = be32(entry.data.data() + 16);
    entry.height = be32(entry.data.data() + 20);
}

Image decodeEntry(const Entry& entry) {
    if (entry.png) return png::decodeStill(entry.data);
    return dib::decode(entry.data, 0, std::nullopt, dib::Container::IconEntry);
}

// The directory's entries, each with its own size; nothing when the bytes are not an icon file.
std::optional<std::vector<Entry>> readDirectory(ByteView bytes) {
    if (bytes.size() < directoryHeader) return std::nullopt;
    const uint16_t reserved = le::u16(bytes.data()), type = le::u16(bytes.data() + 2);
    if (reserved != 0 || (type != 1 && type != 2)) return std::nullopt;
    const uint32_t count = le::u16(bytes.data() + 4);
    if (count == 0) damaged("no images in the file");
    const uint64_t directoryEnd = directoryHeader + uint64_t(directoryEntry) * count;
    if (!fits(0, directoryEnd, bytes.size())) damaged("directory cut short");

    std::vector<Entry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* d = bytes.data() + directoryHeader + uint64_t(directoryEntry) * i;
        const uint64_t offset = le::u32(d + 12);
        if (offset < directoryEnd || offset >= bytes.size())
            damaged("image " + std::to_string(i) + " outside the file");
        // Writers get the directory's byte count wrong both ways, so it is not used: an entry's own
        // headers say how much it holds, and every read is bounded by the end of the file.
        Entry& entry = entries[i];
        entry.data = bytes.subspan(offset);
        entry.png = png::hasSignature(entry.data);
        readEntrySize(entry);
        if (entry.width == 0 || entry.height == 0) damaged("image without pixels");
    }
    return entries;
}

// One entry's image as RGBA at the top-left corner of a transparent canvas, made once the image has
// decoded: a damaged entry fails before its canvas is allocated.
Frame decodeOnCanvas(const Entry& entry, uint32_t width, uint32_t height) {
    const Image picture = decodeEntry(entry);
    if (picture.width != entry.width || picture.height != entry.height) damaged("image size changed");
    const uint64_t bytes = uint64_t(width) * height * 4;
    Frame frame;
    frame.data = bytesToFill(bytes);
    frame.data.resize(bytes);
    for (uint32_t y = 0; y < picture.height; ++y)
        pixels::rowToRgba8(picture, picture.frames.front(), y, frame.data.data() + uint64_t(y) * width * 4);
    return frame;
}

}  // namespace

// Frames follow the directory order. Each image sits at the top-left corner of a canvas as large as
// the largest one, transparent around the smaller ones.
std::optional<Image> decodeIco(ByteView bytes) {
    const std::optional<std::vector<Entry>> entries = readDirectory(bytes);
    if (!entries) return std::nullopt;
    uint32_t width = 0, height = 0;
    for (const Entry& entry : *entries) {
        width = std::max(width, entry.width);
        height = std::max(height, entry.height);
    }
    const uint32_t count = uint32_t(entries->size());
    checkBudget(width, height, 4, 1, count, bytes.size());
    Image image;
    image.width = width;
    image.height = height;
    image.frames.reserve(count);
    for (const Entry& entry : *entries) image.frames.push_back(decodeOnCanvas(entry, width, height));
    return image;
}

std::optional<Image> decodeIcoFirstImage(ByteView bytes) {
    const std::optional<std::vector<Entry>> entries = readDirectory(bytes);
    if (!entries) return std::nullopt;
    const Entry& first = entries->front();
    checkBudget(first.width, first.height, 4, 1, 1, bytes.size());
    Image image;
    image.width = first.width;
    image.height = first.height;
    image.frames.push_back(decodeOnCanvas(first, first.width, first.height));
    return image;
}

// One PNG-coded image per frame, directory first. Width and height bytes hold 0 for 256 and more.
Bytes encodeIco(const Image& image) {
    detail::validatePicture(image);
    if (image.frames.size() > 0xFFFF)
        throw ImageError(ErrorCode::Invalid, "ICO: too many frames for the format");
    const uint32_t count = uint32_t(image.frames.size());
    // Each icon image on its own, so several at once over the pool.
    std::vector<Bytes> pngs(count);
    workers::parallelFor(count, [&](size_t i) {
        Image single;  // the picture's layout with this one frame
        single.width = image.width;
        single.height = image.height;
        single.channels = image.channels;
        single.bitDepth = image.bitDepth;
        single.palette = image.palette;
        single.frames.assign(1, image.frames[i]);
        pngs[i] = encodePng(single);
    });

    uint64_t total = directoryHeader + uint64_t(directoryEntry) * count;
    for (const Bytes& png : pngs) total += png.size();
    if (total > UINT32_MAX) throw ImageError(ErrorCode::Invalid, "ICO: file too large for the format");

    Bytes out(directoryHeader + size_t(directoryEntry) * count, 0);
    le::put16(&out[2], 1);
    le::put16(&out[4], uint16_t(count));
    uint32_t offset = uint32_t(out.size());
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* d = &out[directoryHeader + size_t(directoryEntry) * i];
        d[0] = image.width >= 256 ? 0 : uint8_t(image.width);
        d[1] = image.height >= 256 ? 0 : uint8_t(image.height);
        le::put16(d + 4, 1);   // planes
        le::put16(d + 6, 32);  // bits per pixel
        le::put32(d + 8, uint32_t(pngs[i].size()));
        le::put32(d + 12, offset);
        offset += uint32_t(pngs[i].size());
    }
    out.reserve(total);
    for (const Bytes& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return out;
}

}  // namespace imaging
