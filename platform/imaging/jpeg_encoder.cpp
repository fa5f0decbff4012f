#include <algorithm>
#include <cstring>

#include <sys/mman.h>

#include "imaging/codecs.h"
#include "imaging/exif.h"
#include "imaging/jpeg_error.h"
#include "imaging/limits.h"
#include "workers/pool.h"

// Large pictures are encoded in parallel: the picture is cut into horizontal stripes of whole MCU
// rows, each stripe is encoded on its own (libjpeg resets the DC predictors at a restart marker, just
// as at the start of a scan), and the stripes' entropy-coded data are joined with RSTn markers under
// one header that declares the stripe length as its restart interval. Standard Huffman tables and
// box-filter chroma downsampling make every stripe's bytes the same as a single-pass encoder's with
// that restart interval, so the result is an ordinary baseline file. The stripes depend on the
// picture alone, never on the number of threads, so every machine writes the same bytes.
namespace imaging {

namespace {

constexpr uint64_t parallelMinPixels = 1u << 20;
// About this many pixels per stripe: enough stripes to share out over the pool, few enough that the
// restart markers and each stripe's own header cost nothing measurable.
constexpr uint64_t stripePixels = 1u << 18;
constexpr JDIMENSION conversionRows = 16;

// Where the rows of the first frame come from: straight from the picture when libjpeg reads its
// layout (RGB, or RGBA with the alpha skipped as padding), else converted to 8-bit RGB a few rows
// at a time.
struct Source {
    const Image& image;
    bool direct = false;
    J_COLOR_SPACE colorSpace = JCS_RGB;
    int components = 3;

    explicit Source(const Image& picture) : image(picture) {
        if (image.hasPalette() || image.bitDepth != 8) return;
        if (image.channels == 3) direct = true;
        if (image.channels == 4) {
            direct = true;
            colorSpace = JCS_EXT_RGBX;
            components = 4;
        }
    }

    const uint8_t* row(JDIMENSION y) const {
        return image.frames[0].data.data() + size_t(y) * image.width * image.channels;
    }

    // Row y as 8-bit RGB into `out` (width * 3 bytes).
    void convertRow(JDIMENSION y, uint8_t* out) const {
        const uint32_t width = image.width;
        if (image.hasPalette()) {
            const auto& palette = *image.palette;
            const uint8_t* index = image.frames[0].data.data() + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x, out += 3) {
                const PaletteEntry entry = index[x] < palette.size() ? palette[index[x]] : PaletteEntry{};
                out[0] = entry.r, out[1] = entry.g, out[2] = entry.b;
            }
            return;
        }
        const unsigned channels = image.channels;
        const bool wide = image.bitDepth == 16;
        const uint8_t* base = image.frames[0].data.data();
        const size_t first = size_t(y) * width * channels;
        auto sample = [&](size_t i) -> uint8_t {
            if (!wide) return base[i];
            uint16_t v;
            std::memcpy(&v, base + 2 * i, 2);
            return uint8_t((v + 128u) / 257u);
        };
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            const size_t i = first + size_t(x) * channels;
            if (channels <= 2) {
                out[0] = out[1] = out[2] = sample(i);
            } else {
                out[0] = sample(i), out[1] = sample(i + 1), out[2] = sample(i + 2);
            }
        }
    }
};

struct Encoder;

// Output memory mapped straight from the kernel and grown by remapping: no page is touched before
// libjpeg writes to it, growing moves no bytes, and a released buffer goes back to the system at
// once (the allocator would keep such blocks in its arenas once it has raised its mmap threshold).
struct OutputBuffer {
    uint8_t* data = nullptr;
    size_t capacity = 0;
    size_t size = 0;

    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer() { release(); }

    bool grow(size_t bytes) {
        void* moved = data ? mremap(data, capacity, bytes, MREMAP_MAYMOVE)
                           : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (moved == MAP_FAILED) return false;
        data = static_cast<uint8_t*>(moved);
        capacity = bytes;
        return true;
    }
    void release() {
        if (data) munmap(data, capacity);
        data = nullptr;
        capacity = size = 0;
    }
    ByteView view() const { return {data, size}; }
};

// libjpeg's destination, writing into a growing byte array of its encoder.
struct Destination {
    jpeg_destination_mgr manager{};  // first: libjpeg hands back a pointer to it
    Encoder* owner = nullptr;
};

struct Encoder {
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors;
    Destination destination;
    OutputBuffer out;
    std::vector<uint8_t> converted;

    Encoder() { destination.owner = this; }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() { jpeg_destroy_compress(&cinfo); }
};

Encoder& encoderOf(j_compress_ptr cinfo) {
    return *reinterpret_cast<Destination*>(cinfo->dest)->owner;
}

void initDestination(j_compress_ptr cinfo) {
    Encoder& e = encoderOf(cinfo);
    cinfo->dest->next_output_byte = e.out.data;
    cinfo->dest->free_in_buffer = e.out.capacity;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    Encoder& e = encoderOf(cinfo);
    const size_t used = e.out.capacity;  // libjpeg only calls this on a full buffer
    if (!e.out.grow(used * 2)) failJpeg(e.errors, ErrorCode::TooLarge, "out of memory while writing JPEG");
    cinfo->dest->next_output_byte = e.out.data + used;
    cinfo->dest->free_in_buffer = e.out.capacity - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    Encoder& e = encoderOf(cinfo);
    e.out.size = e.out.capacity - cinfo->dest->free_in_buffer;
}

// Encodes rows [y0, y1) of the first frame as a complete JPEG file into e->out. Returns false
// after a longjmp from libjpeg's error paths; nothing in this frame has a destructor.
bool encodeRows(Encoder* e, const Source* source, const JpegOptions* options, JDIMENSION y0, JDIMENSION y1,
                const Bytes* exif) {
    j_compress_ptr cinfo = &e->cinfo;
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(cinfo), e->errors);
    if (setjmp(e->errors.jump)) return false;

    jpeg_create_compress(cinfo);
    e->destination.manager.init_destination = initDestination;
    e->destination.manager.empty_output_buffer = emptyOutputBuffer;
    e->destination.manager.term_destination = termDestination;
    cinfo->dest = &e->destination.manager;

    cinfo->image_width = source->image.width;
    cinfo->image_height = y1 - y0;
    cinfo->input_components = source->direct ? source->components : 3;
    cinfo->in_color_space = source->direct ? source->colorSpace : JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, std::clamp(options->quality, 1, 100), TRUE);
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->optimize_coding = FALSE;
    const int luma = options->chroma == ChromaSubsampling::Yuv420 ? 2 : 1;
    cinfo->comp_info[0].h_samp_factor = cinfo->comp_info[0].v_samp_factor = luma;
    for (int c = 1; c < 3; ++c) cinfo->comp_info[c].h_samp_factor = cinfo->comp_info[c].v_samp_factor = 1;

    jpeg_start_compress(cinfo, TRUE);
    if (exif) jpeg_write_marker(cinfo, JPEG_APP0 + 1, exif->data(), static_cast<unsigned>(exif->size()));
    if (source->direct) {
        JSAMPROW rows[conversionRows];
        for (JDIMENSION y = y0; y < y1;) {
            const JDIMENSION count = std::min(conversionRows, y1 - y);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = const_cast<JSAMPROW>(source->row(y + i));
            y += jpeg_write_scanlines(cinfo, rows, count);
        }
    } else {
        const size_t stride = size_t(source->image.width) * 3;
        JSAMPROW rows[conversionRows];
        for (JDIMENSION y = y0; y < y1;) {
            const JDIMENSION count = std::min(conversionRows, y1 - y);
            for (JDIMENSION i = 0; i < count; ++i) {
                rows[i] = e->converted.data() + i * stride;
                source->convertRow(y + i, rows[i]);
            }
            y += jpeg_write_scanlines(cinfo, rows, count);
        }
    }
    jpeg_finish_compress(cinfo);
    return true;
}

void encodeInto(Encoder& e, const Source& source, const JpegOptions& options, JDIMENSION y0, JDIMENSION y1,
                const Bytes* exif) {
    // About what quality 100 needs; growing costs little, since the buffer is remapped.
    const uint64_t raw = uint64_t(source.image.width) * (y1 - y0) * 3;
    if (!e.out.grow(std::max<uint64_t>(raw / 2, 4096)))
        throw ImageError(ErrorCode::TooLarge, "out of memory for JPEG");
    if (!source.direct) e.converted.resize(size_t(source.image.width) * 3 * conversionRows);
    if (!encodeRows(&e, &source, &options, y0, y1, exif)) throw ImageError(e.errors.code, e.errors.message);
}

uint16_t readU16(ByteView b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

// Where the frame header, the scan header and the entropy-coded data of a one-scan file start.
struct Layout {
    size_t sof = 0;
    size_t sos = 0;
    size_t data = 0;
};

Layout layoutOf(ByteView file) {
    Layout layout;
    for (size_t at = 2; at + 4 <= file.size(); at += 2 + readU16(file, at + 2)) {
        const uint8_t marker = file[at + 1];
        if (marker == 0xc0) layout.sof = at;
        if (marker == 0xda) {
            layout.sos = at;
            layout.data = at + 2 + readU16(file, at + 2);
            if (layout.sof != 0 && layout.data + 2 <= file.size()) return layout;
            break;
        }
    }
    throw ImageError(ErrorCode::Invalid, "JPEG encoder wrote an unexpected layout");
}

Bytes encodeStriped(const Source& source, const JpegOptions& options, const Bytes* exif) {
    const Image& image = source.image;
    const uint32_t mcuSide = options.chroma == ChromaSubsampling::Yuv420 ? 16 : 8;
    const uint32_t mcusPerRow = (image.width + mcuSide - 1) / mcuSide;
    const uint64_t mcuRowPixels = uint64_t(image.width) * mcuSide;
    // The restart interval counts MCUs in 16 bits.
    const uint32_t stripeMcuRows = uint32_t(
        std::clamp<uint64_t>((stripePixels + mcuRowPixels - 1) / mcuRowPixels, 1, 65535u / mcusPerRow));
    const uint32_t stripeRows = stripeMcuRows * mcuSide;
    const uint32_t stripes = (image.height + stripeRows - 1) / stripeRows;

    std::vector<Encoder> encoders(stripes);
    workers::parallelFor(stripes, [&](size_t s) {
        const JDIMENSION y0 = JDIMENSION(s) * stripeRows, y1 = std::min(image.height, y0 + stripeRows);
        encodeInto(encoders[s], source, options, y0, y1, s == 0 ? exif : nullptr);
    });

    // The first stripe's header with the full height and a restart interval, then each stripe's
    // entropy-coded data (between its scan header and its EOI), RST0..7 in turn between them.
    std::vector<Layout> layouts(stripes);
    size_t total = 0;
    for (uint32_t s = 0; s < stripes; ++s) {
        layouts[s] = layoutOf(encoders[s].out.view());
        total += encoders[s].out.size - layouts[s].data;
    }
    const ByteView first = encoders[0].out.view();
    const Layout& head = layouts[0];
    Bytes out = bytesToFill(head.data + 6 + total);
    out.insert(out.end(), first.begin(), first.begin() + head.sos);
    out[head.sof + 5] = uint8_t(image.height >> 8);
    out[head.sof + 6] = uint8_t(image.height);
    const uint32_t interval = stripeMcuRows * mcusPerRow;
    out.insert(out.end(), {0xff, 0xdd, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval)});
    out.insert(out.end(), first.begin() + head.sos, first.begin() + head.data);
    // Each stripe's buffer is let go once copied, so the stripes and the result never both exist whole.
    for (uint32_t s = 0; s < stripes; ++s) {
        OutputBuffer& part = encoders[s].out;
        out.insert(out.end(), part.data + layouts[s].data, part.data + part.size - 2);
        if (s + 1 < stripes) out.insert(out.end(), {0xff, uint8_t(0xd0 + s % 8)});
        part.release();
    }
    out.insert(out.end(), {0xff, 0xd9});
    return out;
}

}  // namespace

Bytes encodeJpeg(const Image& image, const JpegOptions& options) {
    if (image.frames.empty() || image.width == 0 || image.height == 0)
        throw ImageError(ErrorCode::Invalid, "JPEG encoder got a picture without pixels");
    if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION)
        throw ImageError(ErrorCode::Invalid, "picture too large for JPEG");
    if (image.frames[0].data.size() < image.frameBytes())
        throw ImageError(ErrorCode::Invalid, "JPEG encoder got a frame shorter than its picture");

    const Source source(image);
    const Bytes exif = exifApp1Payload(image.orientation);
    const Bytes* exifPointer = image.orientation > 1 && image.orientation <= 8 ? &exif : nullptr;
    if (uint64_t(image.width) * image.height >= parallelMinPixels)
        return encodeStriped(source, options, exifPointer);
    Encoder encoder;
    encodeInto(encoder, source, options, 0, image.height, exifPointer);
    const ByteView written = encoder.out.view();
    return Bytes(written.begin(), written.end());
}

}  // namespace imaging
