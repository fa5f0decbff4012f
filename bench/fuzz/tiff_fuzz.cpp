// libFuzzer target: the TIFF wrapper (memory I/O, native and RGBA readers), and the encoder,
// whose output must decode back to the same samples.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <tiffio.h>

#include "imaging/codecs.h"
#include "imaging/error.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    uint64_t position = 0;
};

tmsize_t readInput(thandle_t h, void* buffer, tmsize_t size) {
    auto& in = *static_cast<Input*>(h);
    if (size < 0 || in.position >= in.size) return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(size), in.size - in.position);
    std::memcpy(buffer, in.data + in.position, count);
    in.position += count;
    return tmsize_t(count);
}
tmsize_t writeNothing(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t seekInput(thandle_t h, toff_t offset, int whence) {
    auto& in = *static_cast<Input*>(h);
    if (whence != SEEK_SET) return toff_t(-1);
    in.position = offset;
    return offset;
}
int closeInput(thandle_t) {
    return 0;
}
toff_t sizeOfInput(thandle_t h) {
    return static_cast<Input*>(h)->size;
}
int noMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void noUnmap(thandle_t, tdata_t, toff_t) {}

// Bytes of the decoded first directory, as far as its header tells. Pictures the budget admits can
// still exceed the fuzzer's memory limit, so those are skipped; the budget has its own tests.
uint64_t claimedBytes(const uint8_t* data, size_t size) {
    Input input{data, size};
    TIFF* tif = TIFFClientOpen("fuzz", "rm", &input, readInput, writeNothing, seekInput, closeInput,
                               sizeOfInput, noMap, noUnmap);
    if (!tif) return 0;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tif);
    return uint64_t(width) * height * std::max<uint64_t>(samples, 4) * 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    if (claimedBytes(data, size) > (512u << 20)) return 0;
    try {
        const auto image = imaging::decodeTiff(imaging::ByteView(data, size));
        if (!image) return 0;
        if (image->frames.size() != 1 || image->frames[0].data.size() != image->frameBytes())
            __builtin_trap();
        const auto back = imaging::decodeTiff(imaging::encodeTiff(*image));
        if (!back || back->frames[0].data != image->frames[0].data || back->channels != image->channels)
            __builtin_trap();
    } catch (const imaging::ImageError&) {
    }
    return 0;
}
