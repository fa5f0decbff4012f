#include "imaging/jpeg_coefficients.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <jerror.h>

#include "imaging/memory_hints.h"

// libjpeg names the array type only by this tag and leaves its definition to the memory manager; this
// is ours. Every array is wholly in memory, so an access is a bounds check and a pointer.
struct jvirt_barray_control {
    JBLOCKARRAY rows;
    JDIMENSION blocksPerRow;
    JDIMENSION rowCount;
    JDIMENSION maxAccess;      // most rows one access may ask for
    JDIMENSION firstUndefRow;  // rows from here on have never been written
    bool preZero;              // never-written rows read as zero coefficients
};

namespace imaging {

namespace {

// One allocation from libjpeg's pools may not exceed this; an array larger than that takes several.
constexpr size_t chunkBytes = 256u << 20;

[[noreturn]] void fail(j_common_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(cinfo);
    std::abort();  // error_exit never returns
}

jvirt_barray_ptr requestArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                              JDIMENSION rowCount, JDIMENSION maxAccess) {
    const size_t rowBytes = size_t(blocksPerRow) * sizeof(JBLOCK);
    if (rowBytes == 0 || rowBytes > chunkBytes) fail(cinfo, JERR_WIDTH_OVERFLOW);
    const long limit = cinfo->mem->max_memory_to_use;
    if (limit > 0 && uint64_t(rowBytes) * rowCount > uint64_t(limit)) fail(cinfo, JERR_OUT_OF_MEMORY);

    auto* array = static_cast<jvirt_barray_ptr>((*cinfo->mem->alloc_small)(cinfo, pool, sizeof(jvirt_barray_control)));
    array->rows = static_cast<JBLOCKARRAY>((*cinfo->mem->alloc_small)(cinfo, pool, sizeof(JBLOCKROW) * std::max(rowCount, 1u)));
    array->blocksPerRow = blocksPerRow;
    array->rowCount = rowCount;
    array->maxAccess = maxAccess;
    array->firstUndefRow = 0;
    array->preZero = preZero;
    // Untouched until the decoder writes a row, so the hint is in place before the first fault.
    const JDIMENSION rowsPerChunk = JDIMENSION(chunkBytes / rowBytes);
    for (JDIMENSION first = 0; first < rowCount; first += rowsPerChunk) {
        const JDIMENSION count = std::min(rowsPerChunk, rowCount - first);
        auto* blocks = static_cast<JBLOCKROW>((*cinfo->mem->alloc_large)(cinfo, pool, rowBytes * count));
        detail::adviseHugePages(blocks, rowBytes * count);
        for (JDIMENSION r = 0; r < count; ++r) array->rows[first + r] = blocks + size_t(r) * blocksPerRow;
    }
    return array;
}

// Rows are handed out in order: a writer may not skip rows, a reader may read rows never written
// only when they read as zero.
JBLOCKARRAY accessArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rowCount,
                        boolean writable) {
    const JDIMENSION endRow = startRow + rowCount;
    if (endRow < startRow || endRow > array->rowCount || rowCount > array->maxAccess)
        fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (array->firstUndefRow < endRow) {
        if (array->firstUndefRow < startRow && writable) fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (!array->preZero && !writable) fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        const JDIMENSION undefRow = std::max(array->firstUndefRow, startRow);
        if (array->preZero)
            for (JDIMENSION r = undefRow; r < endRow; ++r)
                std::memset(array->rows[r], 0, sizeof(JBLOCK) * size_t(array->blocksPerRow));
        if (writable) array->firstUndefRow = endRow;
    }
    return array->rows + startRow;
}

}  // namespace

void useHugePageCoefficientArrays(j_decompress_ptr cinfo) {
    cinfo->mem->request_virt_barray = requestArray;
    cinfo->mem->access_virt_barray = accessArray;
}

}  // namespace imaging
