#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "imaging/codecs.h"
#include "imaging/error.h"
#include "imaging/limits.h"

// GIF decoding on giflib's record-by-record reader. The whole-file reader checks nothing but the
// screen size, so every image descriptor is checked here against the screen and the decode budget
// before its pixels are read, and frames are composited one by one onto a canvas of the screen's size.
namespace imaging {

namespace {

[[noreturn]] void damaged(const std::string& what) {
    throw ImageError(ErrorCode::Damaged, "GIF: " + what);
}

struct Reader {
    ByteView data;
    size_t pos = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), reader->data.size() - reader->pos);
    std::memcpy(out, reader->data.data() + reader->pos, n);
    reader->pos += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "error " + std::to_string(code);
}

// Pixels of a frame that the decoder has to produce, clipped to the canvas.
struct Rect {
    uint32_t left = 0, top = 0, width = 0, height = 0;
};

// Composites frames onto one canvas. It stays a palette canvas (one index per pixel) while every
// frame can be told in the global colour table plus one "clear" index for pixels no frame covers;
// anything else (a local colour table, a drawn pixel that would read as clear, an index past the
// table) turns every frame so far into RGBA and goes on in RGBA.
//
// A finished frame stays on the canvas until the next one begins, so the last frame takes the
// canvas itself instead of a copy; its disposal is applied only when another frame follows.
class Compositor {
public:
    Compositor(uint32_t width, uint32_t height, std::vector<PaletteEntry> global)
        : m_width(width), m_height(height), m_palette(std::move(global)), m_tableSize(m_palette.size()) {}

    // Before the first frame: picks the clear index, or RGBA when the table has no room for one and
    // the first frame leaves pixels clear.
    void start(int transparent, bool coversCanvas) {
        m_indexed = true;
        if (transparent >= 0 && size_t(transparent) < m_tableSize) {
            m_clear = transparent;
        } else if (m_tableSize < 256) {
            m_clear = int(m_tableSize);
            m_palette.push_back(PaletteEntry{0, 0, 0, 0});
        } else if (!coversCanvas) {
            m_indexed = false;
        }
        // Without a clear index the first frame overwrites every pixel: index 0 is a placeholder.
        const uint64_t pixels = uint64_t(m_width) * m_height;
        m_canvas.assign(m_indexed ? pixels : pixels * 4, 0);
        if (m_indexed && m_clear >= 0) std::fill(m_canvas.begin(), m_canvas.end(), uint8_t(m_clear));
    }

    uint64_t frameCount() const { return m_frames.size() + (m_pending ? 1 : 0); }

    // Starts a frame: the one before it is kept and disposed of, and the canvas is saved when this
    // frame asks to be undone afterwards.
    void beginFrame(bool localColorTable, int disposal) {
        if (m_pending) {
            m_frames.push_back(Frame{m_canvas, m_pendingDelay});
            m_pending = false;
            if (m_pendingDisposal == DISPOSE_BACKGROUND) clear(m_pendingRect);
            if (m_pendingDisposal == DISPOSE_PREVIOUS) restore();
            if (disposal == DISPOSE_PREVIOUS) m_saved = m_canvas;
        }
        if (localColorTable) toRgba();
    }

    // Draws one row of frame indices at canvas row y from canvas column `left` (already clipped).
    void drawRow(uint32_t y, uint32_t left, const GifPixelType* line, uint32_t count,
                 const std::vector<PaletteEntry>& map, int transparent) {
        if (m_indexed && !fitsIndexed(line, count, transparent)) toRgba();
        if (m_indexed) {
            uint8_t* out = &m_canvas[uint64_t(y) * m_width + left];
            if (transparent < 0) {
                std::memcpy(out, line, count);
                return;
            }
            for (uint32_t x = 0; x < count; ++x)
                if (line[x] != transparent) out[x] = line[x];
            return;
        }
        uint8_t* out = &m_canvas[(uint64_t(y) * m_width + left) * 4];
        for (uint32_t x = 0; x < count; ++x, out += 4) {
            const int v = line[x];
            if (v == transparent) continue;
            const PaletteEntry e = size_t(v) < map.size() ? map[v] : PaletteEntry{0, 0, 0, 255};
            out[0] = e.r, out[1] = e.g, out[2] = e.b, out[3] = 255;
        }
    }

    void endFrame(uint32_t delayMs, int disposal, const Rect& rect) {
        m_pending = true;
        m_pendingDelay = delayMs;
        m_pendingDisposal = disposal;
        m_pendingRect = rect;
    }

    // The frames so far; a frame begun but not ended (its data cut short) is left out.
    Image finish(uint32_t loopCount) {
        if (m_pending) m_frames.push_back(Frame{std::move(m_canvas), m_pendingDelay});
        if (m_indexed && m_clear == int(m_tableSize) && !clearUsed()) {
            m_palette.pop_back();  // the added clear entry shows nowhere: keep the file's own table
            m_clear = -1;
        }
        Image image;
        image.width = m_width;
        image.height = m_height;
        image.bitDepth = 8;
        image.loopCount = loopCount;
        if (m_indexed) {
            if (m_clear >= 0) m_palette[m_clear].a = 0;
            image.channels = m_clear >= 0 ? 4 : 3;
            image.palette = std::move(m_palette);
        } else {
            image.channels = 4;
        }
        image.frames = std::move(m_frames);
        return image;
    }

private:
    void restore() {
        if (m_saved.empty()) return clear(Rect{0, 0, m_width, m_height});  // undoing the first frame
        m_canvas = m_saved;
    }

    void clear(const Rect& r) {
        if (m_indexed && m_clear < 0) toRgba();
        const uint32_t bpp = m_indexed ? 1 : 4;
        const uint8_t value = m_indexed ? uint8_t(m_clear) : 0;
        for (uint32_t y = r.top; y < r.top + r.height; ++y) {
            uint8_t* row = &m_canvas[(uint64_t(y) * m_width + r.left) * bpp];
            std::fill(row, row + uint64_t(r.width) * bpp, value);
        }
    }

    bool clearUsed() const {
        for (const Frame& frame : m_frames)
            if (std::find(frame.data.begin(), frame.data.end(), uint8_t(m_clear)) != frame.data.end())
                return true;
        return false;
    }

    bool fitsIndexed(const GifPixelType* line, uint32_t count, int transparent) const {
        for (uint32_t x = 0; x < count; ++x) {
            const int v = line[x];
            if (v == transparent) continue;
            if (v == m_clear || size_t(v) >= m_tableSize) return false;
        }
        return true;
    }

    std::vector<uint8_t> expand(const std::vector<uint8_t>& indices) const {
        std::vector<uint8_t> rgba(indices.size() * 4);
        for (size_t i = 0; i < indices.size(); ++i) {
            const int v = indices[i];
            PaletteEntry e = size_t(v) < m_tableSize ? m_palette[v] : PaletteEntry{};
            if (v == m_clear) e = PaletteEntry{0, 0, 0, 0};
            std::memcpy(&rgba[4 * i], &e, 4);
        }
        return rgba;
    }

    void toRgba() {
        if (!m_indexed) return;
        m_canvas = expand(m_canvas);
        if (!m_saved.empty()) m_saved = expand(m_saved);
        for (Frame& frame : m_frames) frame.data = expand(frame.data);
        m_indexed = false;
    }

    uint32_t m_width, m_height;
    std::vector<PaletteEntry> m_palette;  // the global table, then the clear entry if one was added
    size_t m_tableSize;                   // entries of the global table
    bool m_indexed = false;
    int m_clear = -1;
    std::vector<uint8_t> m_canvas;
    std::vector<uint8_t> m_saved;  // the canvas before a frame that restores it; empty: all clear
    std::vector<Frame> m_frames;
    bool m_pending = false;
    uint32_t m_pendingDelay = 0;
    int m_pendingDisposal = DISPOSAL_UNSPECIFIED;
    Rect m_pendingRect;
};

static_assert(sizeof(PaletteEntry) == 4);

std::vector<PaletteEntry> toPalette(const ColorMapObject* map) {
    std::vector<PaletteEntry> palette;
    if (map == nullptr || map->Colors == nullptr) return palette;
    for (int i = 0; i < map->ColorCount; ++i)
        palette.push_back(PaletteEntry{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255});
    return palette;
}

// A file without any colour table reads as grey levels.
std::vector<PaletteEntry> greyRamp() {
    std::vector<PaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 255};
    return palette;
}

// Rows of an interlaced frame arrive in four passes.
uint32_t interlacedRow(uint32_t n, uint32_t height) {
    static constexpr uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const uint32_t rows = height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (n < rows) return start[pass] + n * step[pass];
        n -= rows;
    }
    return height;  // not reached for n < height
}

struct Control {
    uint32_t delayMs = 0;
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
};

}  // namespace

std::optional<Image> decodeGif(ByteView bytes) {
    if (bytes.size() < 6 ||
        (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
        return std::nullopt;
    Reader reader{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readBytes, &error));
    if (!gif) damaged(gifError(error));

    uint32_t width = uint32_t(gif->SWidth), height = uint32_t(gif->SHeight);
    if (width > 0 && height > 0) checkBudget(width, height, 4, 1, 1, bytes.size());
    std::vector<PaletteEntry> global = toPalette(gif->SColorMap);
    if (global.empty()) global = greyRamp();

    std::unique_ptr<Compositor> compositor;
    Control control;
    uint32_t loopCount =
        1;  // kept as the NETSCAPE2.0 extension gives it; without one the animation plays once
    uint64_t decodedPixels = 0;
    std::vector<GifPixelType> line;

    // A file that ends early after whole frames keeps them: a cut-off download still shows what
    // arrived. Without a whole frame there is no picture, and that is an error.
    auto endEarly = [&](const char* where) {
        if (compositor && compositor->frameCount() > 0) return;
        damaged(std::string(where) + ": " + gifError(gif->Error));
    };

    for (bool done = false; !done;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            endEarly("record");
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;

        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                endEarly("extension");
                break;
            }
            bool netscape = false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                    control.delayMs = uint32_t(gcb.DelayTime) * 10;
                    control.transparent = gcb.TransparentColor;
                    control.disposal = gcb.DisposalMode;
                }
            } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11) {
                netscape = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    endEarly("extension");
                    done = true;
                    break;
                }
                if (netscape && block && block[0] >= 3 && block[1] == 1)
                    loopCount = uint32_t(block[2] | (block[3] << 8));
            }
            continue;
        }

        if (type != IMAGE_DESC_RECORD_TYPE) damaged("unknown record");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            endEarly("image descriptor");
            break;
        }
        const GifImageDesc& desc = gif->Image;
        const uint32_t left = uint32_t(desc.Left), top = uint32_t(desc.Top);
        const uint32_t fw = uint32_t(desc.Width), fh = uint32_t(desc.Height);
        const bool first = !compositor;
        if (first && (width == 0 || height == 0)) {
            // A 0 x 0 screen takes the first frame's extent.
            width = left + fw;
            height = top + fh;
        }
        checkBudget(width, height, 4, 1, (first ? 0 : compositor->frameCount()) + 1, bytes.size());
        // The frame's own pixels are decoded even where they fall off the screen, so they count too.
        uint64_t framePixels = 0;
        if (fw > maxDimension || fh > maxDimension || !checkedMul(fw, fh, framePixels) ||
            !checkedAdd(decodedPixels, framePixels, decodedPixels) || decodedPixels > maxAnimationPixels)
            throw ImageError(ErrorCode::TooLarge, "GIF: frames hold too many pixels");

        // Frames are clipped to the screen.
        const Rect clip{std::min(left, width), std::min(top, height),
                        left < width ? std::min(fw, width - left) : 0,
                        top < height ? std::min(fh, height - top) : 0};
        const std::vector<PaletteEntry> local = toPalette(desc.ColorMap);
        if (first) {
            compositor = std::make_unique<Compositor>(width, height, global);
            const bool covers = left == 0 && top == 0 && fw >= width && fh >= height;
            compositor->start(control.transparent, covers && control.transparent < 0);
        }
        compositor->beginFrame(!local.empty(), control.disposal);
        const std::vector<PaletteEntry>& map = local.empty() ? global : local;

        bool complete = true;
        if (fw == 0 || fh == 0) {
            // No pixels, but the LZW data still has to be skipped.
            int codeSize = 0;
            GifByteType* code = nullptr;
            complete = DGifGetCode(gif.get(), &codeSize, &code) != GIF_ERROR;
            while (complete && code != nullptr) complete = DGifGetCodeNext(gif.get(), &code) != GIF_ERROR;
        } else {
            line.resize(fw);
            for (uint32_t n = 0; n < fh && complete; ++n) {
                complete = DGifGetLine(gif.get(), line.data(), int(fw)) != GIF_ERROR;
                const uint32_t y = top + (desc.Interlace ? interlacedRow(n, fh) : n);
                if (complete && y < height && clip.width > 0)
                    compositor->drawRow(y, left, line.data(), clip.width, map, control.transparent);
            }
        }
        if (!complete) {
            endEarly("image data");
            break;
        }
        compositor->endFrame(control.delayMs, control.disposal, clip);
        control = Control{};
    }
    if (!compositor || compositor->frameCount() == 0) damaged("no image in the file");
    return compositor->finish(loopCount);
}

}  // namespace imaging
