/*
 * Parses the animation chunks of a PNG stream into frame records, then decodes and composites
 * them. readAnimation walks the chunks once, checking CRCs, sequence numbers, order and placement,
 * and decides whether the stream is animated at all. composeAnimation takes that result with the
 * same bytes: default-image frames decode from the whole stream, others from a small PNG stream
 * built from the canvas header, colour chunks and their fdAT payloads. Each output frame is a full
 * copy of the canvas after blending, taken before the frame's dispose operation runs.
 */
#include "imaging/apng.h"

#include <algorithm>
#include <string>

#include "imaging/error.h"
#include "imaging/limits.h"
#include "imaging/png_chunks.h"
#include "imaging/png_decoder.h"
#include "imaging/transform.h"

namespace imaging::apng {

namespace {

using png::chunkType;

[[noreturn]] void damaged(const std::string& what) {
    throw ImageError(ErrorCode::Damaged, "APNG: " + what);
}

// Size is checked before the CRC, so the fixed-offset reads done by callers stay inside the
// payload.
void checkedChunk(const png::Chunk& chunk, size_t minSize, const char* name) {
    if (chunk.data.size() < minSize) damaged(std::string(name) + " chunk too short");
    if (!png::crcMatches(chunk)) damaged(std::string(name) + " chunk CRC mismatch");
}

// Sequence numbers run 0, 1, 2, ... over fcTL and fdAT chunks together.
void checkSequence(const png::Chunk& chunk, uint32_t& next) {
    // Both chunk kinds start with the sequence number, e.g. fcTL 0, fdAT 1, fdAT 2, fcTL 3.
    if (png::readBe32(chunk.data.data()) != next) damaged("sequence number out of order");
    ++next;
}

// Offsets follow the 4-byte sequence number; the caller has checked 26 bytes, so d[25] is the last
// byte read.
FrameControl parseFrameControl(const png::Chunk& chunk, uint32_t canvasWidth, uint32_t canvasHeight) {
    const uint8_t* d = chunk.data.data();
    FrameControl fc;
    fc.width = png::readBe32(d + 4);
    fc.height = png::readBe32(d + 8);
    fc.x = png::readBe32(d + 12);
    fc.y = png::readBe32(d + 16);
    fc.delayNum = png::readBe16(d + 20);
    fc.delayDen = png::readBe16(d + 22);
    if (fc.width == 0 || fc.height == 0) damaged("frame without pixels");
    // Rejected here, so the row writes in copyFrame and forRegionRows rely on the frame lying
    // inside the canvas.
    if (!fits(fc.x, fc.width, canvasWidth) || !fits(fc.y, fc.height, canvasHeight))
        damaged("frame outside the canvas");
    // Dispose 0 to 2 and blend 0 to 1 map onto the enums; larger values are rejected before the
    // cast.
    if (d[24] > 2 || d[25] > 1) damaged("unknown dispose or blend operation");
    fc.dispose = Dispose(d[24]);
    fc.blend = Blend(d[25]);
    return fc;
}

// A frame has data when it is the default image (its pixels are IDAT) or at least one fdAT
// followed its fcTL.
bool hasData(const AnimationFrame& frame) {
    return frame.isDefaultImage || !frame.data.empty();
}

// A PNG stream of its own for a frame stored in fdAT chunks: the canvas's IHDR with the frame's size,
// the colour chunks, the frame data as one IDAT.
Bytes frameStream(const Animation& animation, const AnimationFrame& frame) {
    // Summed in 64 bits; the limit keeps the single IDAT within the largest chunk length PNG
    // allows.
    uint64_t dataSize = 0;
    for (ByteView part : frame.data) dataSize += part.size();
    if (dataSize > 0x7fffffffu) damaged("frame data too long");
    Bytes ihdr(animation.ihdr.begin(), animation.ihdr.end());
    Bytes size;
    png::appendBe32(size, frame.control.width);
    png::appendBe32(size, frame.control.height);
    // Overwrites the first eight IHDR bytes, width then height, keeping depth, colour type and the
    // rest of the canvas header.
    std::copy(size.begin(), size.end(), ihdr.begin());

    Bytes idat;
    idat.reserve(dataSize);
    for (ByteView part : frame.data) idat.insert(idat.end(), part.begin(), part.end());

    // Colour chunks are copied whole, length and CRC included, between IHDR and IDAT where PNG
    // places them.
    Bytes out(png::signature.begin(), png::signature.end());
    out.reserve(out.size() + 64 + dataSize);
    png::appendChunk(out, chunkType("IHDR"), ihdr);
    for (ByteView chunk : animation.colorChunks) out.insert(out.end(), chunk.begin(), chunk.end());
    png::appendChunk(out, chunkType("IDAT"), idat);
    png::appendChunk(out, chunkType("IEND"), {});
    return out;
}

uint32_t delayMs(const FrameControl& fc) {
    const uint32_t den = fc.delayDen == 0 ? 100 : fc.delayDen;  // a zero denominator means 1/100 s
    // Rounds to the nearest millisecond: 1/3 s gives (1000 + 1) / 3 = 333, and 7 over 0 uses 100
    // and gives (7000 + 50) / 100 = 70.
    return (uint32_t(fc.delayNum) * 1000 + den / 2) / den;
}

// Copies `frame` (already in the canvas's layout) onto the canvas at the frame's offset.
void copyFrame(Image& canvas, const Image& frame, const FrameControl& fc) {
    // Bytes per canvas pixel, e.g. 4 channels at 16 bits gives 8; the frame must already have the
    // same layout.
    const size_t pixel = size_t(canvas.channels) * (canvas.bitDepth / 8);
    const size_t rowBytes = size_t(fc.width) * pixel;
    for (uint32_t row = 0; row < fc.height; ++row) {
        // Frame rows are packed at the frame's width, canvas rows at the canvas width.
        const uint8_t* src = frame.frames[0].data.data() + row * rowBytes;
        std::copy(src, src + rowBytes,
                  canvas.frames[0].data.data() + ((size_t(fc.y) + row) * canvas.width + fc.x) * pixel);
    }
}

// Hands each row of the frame's region to apply with its start, byte length and row index; a 3x2
// frame at (5,1) on a 10-wide 8-bit RGBA canvas gives rows at bytes 60 and 100, 12 bytes each.
void forRegionRows(Image& canvas, const FrameControl& fc, auto&& apply) {
    const size_t pixel = size_t(canvas.channels) * (canvas.bitDepth / 8);
    uint8_t* data = canvas.frames[0].data.data();
    for (uint32_t row = 0; row < fc.height; ++row)
        apply(data + ((size_t(fc.y) + row) * canvas.width + fc.x) * pixel, size_t(fc.width) * pixel, row);
}

}  // namespace

std::optional<Animation> readAnimation(ByteView bytes) {
    png::ChunkReader reader(bytes);
    const std::optional<png::Chunk> first = reader.next();
    // A stream that does not start with IHDR is the still decoder's to report.
    if (!first || first->type != chunkType("IHDR") || first->data.size() != 13) return std::nullopt;
    Animation animation;
    animation.ihdr = first->data;
    animation.width = png::readBe32(first->data.data());
    animation.height = png::readBe32(first->data.data() + 4);

    // seenIdat splits the chunks into before and after the image data; idatEnded becomes true at
    // the first fcTL after it, after which another IDAT is an error.
    bool haveActl = false, seenIdat = false, idatEnded = false;
    uint32_t numFrames = 0, nextSequence = 0;
    while (const std::optional<png::Chunk> chunk = reader.next()) {
        const uint32_t type = chunk->type;
        if (type == chunkType("IDAT")) {
            if (idatEnded) damaged("IDAT after frame chunks");
            if (!seenIdat) {
                // acTL counts only before the image data; without it the file is a still picture.
                if (!haveActl) return std::nullopt;
                // An fcTL before the first IDAT describes the default image, so that frame takes
                // its pixels from IDAT rather than fdAT.
                if (!animation.frames.empty()) animation.frames.back().isDefaultImage = true;
            }
            seenIdat = true;
        } else if (type == chunkType("acTL")) {
            // An acTL that first appears after the image data does not make the stream animated.
            if (seenIdat && !haveActl) return std::nullopt;
            if (haveActl) damaged("more than one acTL");
            checkedChunk(*chunk, 8, "acTL");
            numFrames = png::readBe32(chunk->data.data());
            animation.numPlays = png::readBe32(chunk->data.data() + 4);
            haveActl = true;
        } else if (type == chunkType("fcTL")) {
            checkedChunk(*chunk, 26, "fcTL");
            checkSequence(*chunk, nextSequence);
            // A new fcTL closes the previous frame, which must have received its data by now.
            if (!animation.frames.empty() && !hasData(animation.frames.back())) damaged("frame without data");
            if (animation.frames.size() >= maxFrames)
                throw ImageError(ErrorCode::TooLarge, "APNG: more frames than the limit");
            // Once set it stays true, because seenIdat never goes back to false.
            idatEnded = seenIdat;
            AnimationFrame frame;
            frame.control = parseFrameControl(*chunk, animation.width, animation.height);
            animation.frames.push_back(std::move(frame));
        } else if (type == chunkType("fdAT")) {
            // An fdAT belongs to the last fcTL, which must come after the IDATs and not be the
            // default image.
            if (!seenIdat || animation.frames.empty() || animation.frames.back().isDefaultImage)
                damaged("fdAT without its fcTL");
            checkedChunk(*chunk, 4, "fdAT");
            checkSequence(*chunk, nextSequence);
            // Keeps the payload past its 4-byte sequence number; the parts of one frame are joined
            // in frameStream.
            animation.frames.back().data.push_back(chunk->data.subspan(4));
        } else if ((type == chunkType("PLTE") || type == chunkType("tRNS")) && !seenIdat) {
            // PLTE and tRNS before the image data are kept for the frames' own streams; other
            // chunks, and these after IDAT, are skipped.
            animation.colorChunks.push_back(chunk->whole);
        }
    }
    // No image data at all: the still decoder reports it.
    if (!haveActl || !seenIdat) return std::nullopt;
    // E.g. an acTL promising 3 frames with 2 fcTL chunks, or promising 0, is damaged.
    if (numFrames == 0 || numFrames != animation.frames.size()) damaged("frame count differs from acTL");
    if (!hasData(animation.frames.back())) damaged("frame without data");
    const FrameControl& firstControl = animation.frames.front().control;
    // A default image that is also the first frame has to fill the canvas from the origin.
    if (animation.frames.front().isDefaultImage &&
        (firstControl.x != 0 || firstControl.y != 0 || firstControl.width != animation.width ||
         firstControl.height != animation.height))
        damaged("default image frame does not cover the canvas");
    return animation;
}

Image composeAnimation(ByteView bytes, const Animation& animation) {
    // IHDR bytes 8 and 9 are bit depth and colour type; types 0 and 4 (grey, grey+alpha) give
    // grey+alpha, every other type RGBA, and depths below 16 become 8.
    const uint8_t depth = animation.ihdr[8];
    const uint8_t colorType = animation.ihdr[9];
    const uint8_t channels = colorType == 0 || colorType == 4 ? 2 : 4;
    const uint8_t bitDepth = depth == 16 ? 16 : 8;
    const uint64_t frameCount = animation.frames.size();
    // Checked for every frame at full canvas size before any frame is decoded or allocated.
    checkBudget(animation.width, animation.height, channels, bitDepth / 8, frameCount, bytes.size());

    Image canvas = makeImage(animation.width, animation.height, channels, bitDepth);  // transparent black
    Image result;
    result.width = canvas.width;
    result.height = canvas.height;
    result.channels = channels;
    result.bitDepth = bitDepth;
    result.frames.reserve(frameCount);
    result.loopCount = animation.numPlays;
    std::vector<uint8_t> saved;
    for (size_t i = 0; i < animation.frames.size(); ++i) {
        const AnimationFrame& frame = animation.frames[i];
        const FrameControl& fc = frame.control;
        Image picture =
            frame.isDefaultImage ? png::decodeStill(bytes) : png::decodeStill(frameStream(animation, frame));
        // A differing depth would break the byte layout that copyFrame and compositeOver share
        // with the canvas.
        if (picture.width != fc.width || picture.height != fc.height || picture.bitDepth != bitDepth)
            damaged("frame data does not match its fcTL");
        picture = convertChannels(picture, channels);

        // PREVIOUS on the first frame means going back to the empty canvas.
        const Dispose dispose = i == 0 && fc.dispose == Dispose::Previous ? Dispose::Background : fc.dispose;
        // Saves the region row by row before drawing, so it can be put back once the frame is
        // captured.
        if (dispose == Dispose::Previous) {
            saved.clear();
            forRegionRows(canvas, fc,
                          [&](uint8_t* row, size_t n, uint32_t) { saved.insert(saved.end(), row, row + n); });
        }
        // Source replaces the region, alpha included; Over blends onto what the canvas holds.
        if (fc.blend == Blend::Source)
            copyFrame(canvas, picture, fc);
        else
            compositeOver(canvas, picture, int32_t(fc.x), int32_t(fc.y));
        // The frame shown is the canvas after blending and before dispose.
        result.frames.push_back(Frame{canvas.frames[0].data, delayMs(fc)});

        if (dispose == Dispose::Background)
            forRegionRows(canvas, fc, [](uint8_t* row, size_t n, uint32_t) { std::fill(row, row + n, 0); });
        else if (dispose == Dispose::Previous)
            forRegionRows(canvas, fc, [&](uint8_t* row, size_t n, uint32_t r) {
                // Row r of the saved region sits at r * n, since the rows were saved in order with
                // equal lengths.
                std::copy(saved.begin() + r * n, saved.begin() + (r + 1) * n, row);
            });
    }
    return result;
}

}  // namespace imaging::apng
