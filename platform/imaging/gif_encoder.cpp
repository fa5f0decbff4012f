#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/floyd_steinberg.h"
#include "imaging/neuquant.h"
#include "imaging/pixel_layout.h"
#include "imaging/pixel_rows.h"
#include "workers/pool.h"

namespace imaging {

namespace {

constexpr int samplingFactor = 10;
constexpr int maxColors = 256;

[[noreturn]] void fail(const std::string& what) {
    throw ImageError(ErrorCode::Invalid, "GIF: " + what);
}

// The encoder's output. giflib calls writeBytes from inside its own functions, where no exception may
// pass: a failed append is kept here and giflib is told that nothing was written, which it reports as
// an error of the call that was writing.
struct Output {
    Bytes bytes;
    std::string failure;
};

int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto& out = *static_cast<Output*>(gif->UserData);
    try {
        out.bytes.insert(out.bytes.end(), data, data + length);
        return length;
    } catch (const std::exception& e) {
        out.failure = e.what();
    } catch (...) {
        out.failure = "unknown error";
    }
    return 0;
}

// Raises the failure writeBytes kept, if there is one.
void raiseWriteFailure(const Output& out, const std::string& what) {
    if (!out.failure.empty())
        throw ImageError(ErrorCode::Resources,
                         "GIF: " + what + ": the result could not be kept: " + out.failure);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// GIF colour tables hold a power of two entries; the rest is padding.
ColorMap makeColorMap(const std::vector<neuquant::Rgb>& palette) {
    int size = 2;
    while (size < int(palette.size())) size *= 2;
    std::vector<GifColorType> colors(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
    ColorMap map(GifMakeMapObject(size, colors.data()));
    if (!map) fail("out of memory for a colour table");
    return map;
}

// A frame as the quantiser reads it: the picture's own samples when they are 8-bit RGB or RGBA,
// otherwise an RGBA copy.
struct FramePixels {
    std::vector<uint8_t> converted;
    dither::Source source;
};

FramePixels framePixels(const Image& image, const Frame& frame, bool alpha) {
    FramePixels fp;
    fp.source.width = image.width;
    fp.source.height = image.height;
    if (!image.hasPalette() && image.bitDepth == 8 && (image.channels == 3 || image.channels == 4)) {
        fp.source.pixels = frame.data.data();
        fp.source.pixelStride = image.channels;
        fp.source.alphaOffset = image.channels == 4 ? 3 : -1;
        return fp;
    }
    fp.converted.resize(size_t(image.width) * image.height * 4);
    for (uint32_t y = 0; y < image.height; ++y)
        pixels::rowToRgba8(image, frame, y, fp.converted.data() + size_t(y) * image.width * 4);
    fp.source.pixels = fp.converted.data();
    fp.source.pixelStride = 4;
    fp.source.alphaOffset = alpha ? 3 : -1;
    return fp;
}

// Pixels with alpha below 128 are written as the transparent index.
bool anyTransparent(const Image& image, const Frame& frame) {
    if (!pixels::hasAlpha(image)) return false;
    std::vector<uint8_t> row(size_t(image.width) * 4);
    for (uint32_t y = 0; y < image.height; ++y) {
        pixels::rowToRgba8(image, frame, y, row.data());
        for (uint32_t x = 0; x < image.width; ++x)
            if (row[size_t(x) * 4 + 3] < 128) return true;
    }
    return false;
}

void check(int result, GifFileType* gif, const char* what) {
    if (result == GIF_ERROR) {
        raiseWriteFailure(*static_cast<const Output*>(gif->UserData), what);
        const char* text = GifErrorString(gif->Error);
        fail(std::string(what) + ": " + (text ? text : "error"));
    }
}

void putLoopCount(GifFileType* gif, uint32_t loopCount) {
    const uint16_t loops = uint16_t(std::min<uint32_t>(loopCount, 65535));
    const GifByteType data[3] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8)};
    check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop count");
    check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), gif, "loop count");
    check(EGifPutExtensionBlock(gif, 3, data), gif, "loop count");
    check(EGifPutExtensionTrailer(gif), gif, "loop count");
}

// Writes the rows of one frame. Large frames are LZW-coded by a pool task while the dithering goes
// on, the rows passing through a small ring; small ones are coded as they come. The coding goes on
// in one place at a time, in row order: in the pool task once it has started, or, when the ring is
// full or the frame ends before the task has started (the pool may be busy), on the dithering side,
// which then codes the rest itself.
class RowWriter {
public:
    RowWriter(GifFileType* gif, uint32_t width, uint32_t height)
        : m_gif(gif), m_width(width), m_height(height) {
        if (uint64_t(width) * height < pipelinedPixels) {
            m_coder = Coder::Caller;
            return;
        }
        m_ring.resize(size_t(width) * ringRows);
        m_coderTask.run([this] { code(); });
    }
    ~RowWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
        // m_coderTask, destroyed first, waits for the task.
    }

    void put(const uint8_t* row) {
        std::unique_lock lock(m_mutex);
        if (m_coder != Coder::Caller) {
            while (ringFull() && !m_failure && m_coder == Coder::Task) m_changed.wait(lock);
            if (m_failure) return;
            if (ringFull() && m_coder == Coder::None) takeOver();
        }
        if (m_coder == Coder::Caller) {
            lock.unlock();
            check(EGifPutLine(m_gif, const_cast<GifPixelType*>(row), int(m_width)), m_gif, "pixels");
            return;
        }
        lock.unlock();
        std::memcpy(&m_ring[size_t(m_produced % ringRows) * m_width], row, m_width);
        lock.lock();
        ++m_produced;
        m_changed.notify_all();
    }

    // Waits for the rows to be coded; rethrows what the coder raised.
    void finish() {
        {
            std::unique_lock lock(m_mutex);
            if (m_coder == Coder::None) takeOver();
            m_changed.wait(lock, [this] { return m_consumed == m_produced || m_failure; });
        }
        m_coderTask.join();
        if (m_failure) std::rethrow_exception(m_failure);
    }

private:
    static constexpr uint64_t pipelinedPixels = 1u << 18;
    static constexpr uint32_t ringRows = 64;

    enum class Coder { None, Task, Caller };

    // With the mutex held.
    bool ringFull() const { return m_produced - m_consumed == ringRows; }

    // With the mutex held, the task not started: codes the rows in the ring here, and from now on
    // every row as it comes. The task, when it starts, finds nothing to do.
    void takeOver() {
        m_coder = Coder::Caller;
        for (; m_consumed < m_produced; ++m_consumed) {
            const uint8_t* row = &m_ring[size_t(m_consumed % ringRows) * m_width];
            check(EGifPutLine(m_gif, const_cast<GifPixelType*>(row), int(m_width)), m_gif, "pixels");
        }
    }

    void code() {
        try {
            {
                std::lock_guard lock(m_mutex);
                if (m_coder != Coder::None || m_abandoned) return;
                m_coder = Coder::Task;
            }
            for (uint32_t y = 0; y < m_height; ++y) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_produced > m_consumed || m_abandoned; });
                if (m_abandoned) return;
                lock.unlock();
                const uint8_t* row = &m_ring[size_t(m_consumed % ringRows) * m_width];
                check(EGifPutLine(m_gif, const_cast<GifPixelType*>(row), int(m_width)), m_gif, "pixels");
                lock.lock();
                ++m_consumed;
                m_changed.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
        }
    }

    GifFileType* m_gif;
    uint32_t m_width, m_height;
    std::vector<uint8_t> m_ring;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Coder m_coder = Coder::None;              // guarded by m_mutex
    uint64_t m_produced = 0, m_consumed = 0;  // rows, guarded by m_mutex
    bool m_abandoned = false;
    std::exception_ptr m_failure;
    workers::TaskGroup m_coderTask;  // last: it waits for the task before the rest goes
};

// Small frames are dithered on the calling thread alone, large ones on two: two already keep up
// with the single LZW coder, and each further thread only adds waiting.
unsigned ditherThreads(uint32_t width, uint32_t height) {
    if (uint64_t(width) * height < (1u << 18)) return 1;
    return std::clamp(workers::threadCount(), 1u, 2u);
}

}  // namespace

// Every frame gets its own NeuQuant palette (the first frame's as the global table), Floyd-Steinberg
// diffusion and a graphics control block with its delay. Frames cover the whole canvas, so they are
// left in place ("none"); only a frame followed by one with transparent pixels is cleared to the
// background, or the earlier frame would show through the later one's transparent parts.
Bytes encodeGif(const Image& image) {
    detail::validatePicture(image);
    if (image.width > 65535 || image.height > 65535) fail("picture too large for the format");
    const bool alpha = pixels::hasAlpha(image);

    std::vector<bool> transparent;
    for (const Frame& frame : image.frames) transparent.push_back(anyTransparent(image, frame));

    // LZW output of a photograph is about a byte per pixel; reserving that keeps the growing output
    // from being copied (and held twice) as it grows.
    Output out;
    out.bytes.reserve(size_t(
        std::min<uint64_t>(uint64_t(image.width) * image.height * image.frames.size() + 65536, 256u << 20)));
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, writeBytes, &error));
    if (!gif) fail("cannot start the encoder");
    EGifSetGifVersion(gif.get(), true);

    for (size_t f = 0; f < image.frames.size(); ++f) {
        FramePixels fp = framePixels(image, image.frames[f], alpha);
        const dither::Source& source = fp.source;
        const int transparentIndex = transparent[f] ? maxColors - 1 : NO_TRANSPARENT_COLOR;
        std::vector<neuquant::Rgb> palette =
            neuquant::learnPalette(source.pixels, size_t(source.width) * source.height, source.pixelStride,
                                   transparent[f] ? source.alphaOffset : -1,
                                   transparent[f] ? maxColors - 1 : maxColors, samplingFactor);
        const neuquant::ColorIndex index(palette);
        if (transparent[f]) palette.push_back(neuquant::Rgb{0, 0, 0});
        const ColorMap map = makeColorMap(palette);

        if (f == 0) {
            check(EGifPutScreenDesc(gif.get(), int(image.width), int(image.height), 8, 0, map.get()),
                  gif.get(), "screen");
            if (image.frames.size() > 1) putLoopCount(gif.get(), image.loopCount);
        }
        GraphicsControlBlock gcb{};
        const bool clearAfter = f + 1 < image.frames.size() && transparent[f + 1];
        gcb.DisposalMode = clearAfter ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = int(std::min<uint32_t>((image.frames[f].durationMs + 5) / 10, 65535));
        gcb.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension), gif.get(),
              "frame control");
        check(EGifPutImageDesc(gif.get(), 0, 0, int(image.width), int(image.height), false,
                               f == 0 ? nullptr : map.get()),
              gif.get(), "frame");
        RowWriter writer(gif.get(), image.width, image.height);
        dither::floydSteinberg(
            source, palette, index, transparentIndex, [&](const uint8_t* row) { writer.put(row); },
            ditherThreads(image.width, image.height));
        writer.finish();
    }
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) {
        raiseWriteFailure(out, "trailer");
        fail("cannot finish the file");
    }
    return std::move(out.bytes);
}

}  // namespace imaging
