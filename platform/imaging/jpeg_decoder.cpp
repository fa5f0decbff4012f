#include <algorithm>
#include <cstring>

#include "imaging/codecs.h"
#include "imaging/exif.h"
#include "imaging/jpeg_coefficients.h"
#include "imaging/jpeg_error.h"
#include "imaging/limits.h"

namespace imaging {

namespace {

// A progressive stream may split its coefficients over many scans, and each scan walks the whole
// picture; real encoders write about ten. Past this cap the stream is refused as hostile.
constexpr int maxScans = 1000;
// libjpeg's own working memory (the whole-picture coefficient buffer of a progressive or multi-scan
// stream). Past it the stream is refused.
constexpr long maxWorkingMemory = 2l << 30;

struct Decoder {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors;
    jpeg_progress_mgr progress{};
    Image image;

    ~Decoder() { jpeg_destroy_decompress(&cinfo); }
};

void countScans(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > maxScans)
        failJpeg(*static_cast<JpegErrorManager*>(common->client_data), ErrorCode::Damaged,
                 "JPEG stream has too many scans");
}

uint16_t orientationOf(j_decompress_ptr cinfo) {
    static constexpr uint8_t exifId[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < sizeof exifId ||
            std::memcmp(marker->data, exifId, sizeof exifId) != 0)
            continue;
        return exifOrientation(ByteView(marker->data + sizeof exifId, marker->data_length - sizeof exifId));
    }
    return 1;
}

// CMYK as Adobe writes it stores every ink inverted (0 = full ink); plain CMYK stores ink amounts.
void cmykToRgb(const JSAMPLE* cmyk, uint8_t* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = uint8_t((ink * k + 127) / 255);
        }
    }
}

// Every block of a Huffman-coded picture costs at least a DC symbol and an end-of-block (or AC)
// symbol in a sequential stream, and at least a DC symbol in the DC scans of a progressive one. A
// stream shorter than that for the blocks its header claims is damaged; refusing it before the
// picture is allocated keeps a few hundred bytes from claiming hundreds of megabytes.
// DCT scaling: the smallest of libjpeg's scales n/8 whose picture, as shown (a quarter turn swaps the
// sides), is still at least `minWidth` wide. Decoding at 1/8 costs a fraction of the full decode.
void scaleForWidth(j_decompress_ptr cinfo, uint32_t minWidth) {
    const uint16_t orientation = orientationOf(cinfo);
    const uint64_t shownWidth =
        orientation >= 5 && orientation <= 8 ? cinfo->image_height : cinfo->image_width;
    unsigned scale = 1;
    while (scale < 8 && (shownWidth * scale + 7) / 8 < minWidth) ++scale;
    cinfo->scale_num = scale;
    cinfo->scale_denom = 8;
}

bool longEnoughFor(j_decompress_ptr cinfo, uint64_t size) {
    if (cinfo->arith_code) return true;
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c)
        blocks += uint64_t(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks;
    const uint64_t bitsPerBlock = cinfo->progressive_mode ? 1 : 2;
    return size * 8 >= blocks * bitsPerBlock;
}

// Drives libjpeg; returns false after a longjmp from its error paths. Everything that must survive
// the jump lives in `d`, so this frame holds no object with a destructor while libjpeg runs.
bool decode(Decoder* d, ByteView bytes, uint32_t minWidth) {
    j_decompress_ptr cinfo = &d->cinfo;
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(cinfo), d->errors);
    if (setjmp(d->errors.jump)) return false;

    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = maxWorkingMemory;
    useHugePageCoefficientArrays(cinfo);
    d->progress.progress_monitor = countScans;
    cinfo->progress = &d->progress;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(cinfo, TRUE);
    if (minWidth > 0) scaleForWidth(cinfo, minWidth);

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    uint8_t channels = 3;
    if (cinfo->jpeg_color_space == JCS_GRAYSCALE) {
        cinfo->out_color_space = JCS_GRAYSCALE;
        channels = 1;
    } else {
        cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    }
    // Refused here, before libjpeg allocates anything picture-sized.
    checkBudget(cinfo->image_width, cinfo->image_height, channels, 1, 1, bytes.size());
    if (!longEnoughFor(cinfo, bytes.size())) failJpeg(d->errors, ErrorCode::Damaged, "JPEG data ends early");

    // This checks the tables (and reads every scan of a progressive stream) before the picture is
    // allocated; libjpeg's own whole-picture buffers are untouched memory until data lands there.
    jpeg_start_decompress(cinfo);
    d->image = reserveImage(cinfo->output_width, cinfo->output_height, channels);
    d->image.orientation = orientationOf(cinfo);
    const JDIMENSION width = cinfo->output_width;
    const size_t stride = size_t(width) * channels;
    // The frame grows by the rows about to be read (within its reserved room, so it never moves):
    // the picture's memory is touched only as rows arrive, while the coefficients are given back.
    Bytes& pixels = d->image.frames[0].data;
    if (cmyk) {
        JSAMPARRAY row =
            (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, width * 4, 1);
        const bool inverted = cinfo->saw_Adobe_marker;
        while (cinfo->output_scanline < cinfo->output_height) {
            const JDIMENSION y = cinfo->output_scanline;
            jpeg_read_scanlines(cinfo, row, 1);
            pixels.resize((y + 1) * stride);
            cmykToRgb(row[0], pixels.data() + y * stride, width, inverted);
        }
    } else {
        JSAMPROW rows[16];
        while (cinfo->output_scanline < cinfo->output_height) {
            const JDIMENSION y = cinfo->output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, cinfo->output_height - y);
            pixels.resize((y + count) * stride);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels.data() + (y + i) * stride;
            jpeg_read_scanlines(cinfo, rows, count);
        }
    }
    // Every row is in; whatever follows the last scan is not read.
    jpeg_abort_decompress(cinfo);
    return true;
}

}  // namespace

Image decodeJpeg(ByteView bytes) {
    return decodeJpeg(bytes, 0);
}

Image decodeJpeg(ByteView bytes, uint32_t minWidth) {
    if (bytes.size() < 3 || bytes[0] != 0xff || bytes[1] != 0xd8 || bytes[2] != 0xff)
        throw ImageError(ErrorCode::Unsupported, "not a JPEG file");
    Decoder decoder;
    if (!decode(&decoder, bytes, minWidth)) throw ImageError(decoder.errors.code, decoder.errors.message);
    return std::move(decoder.image);
}

}  // namespace imaging
