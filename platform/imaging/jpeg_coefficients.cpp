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
    JDIMENSION rowsPerChunk;  // rows of one allocation from libjpeg's pool
    JDIMENSION rowCount;
    JDIMENSION maxAccess;      // most rows one access may ask for
    JDIMENSION firstUndefRow;  // rows from here on have never been written
    JDIMENSION deadRows;       // rows below this were given back and may not be accessed again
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

    auto* array =
        static_cast<jvirt_barray_ptr>((*cinfo->mem->alloc_small)(cinfo, pool, sizeof(jvirt_barray_control)));
    array->rows = static_cast<JBLOCKARRAY>(
        (*cinfo->mem->alloc_small)(cinfo, pool, sizeof(JBLOCKROW) * std::max(rowCount, 1u)));
    array->blocksPerRow = blocksPerRow;
    array->rowsPerChunk = JDIMENSION(chunkBytes / rowBytes);
    array->rowCount = rowCount;
    array->maxAccess = maxAccess;
    array->firstUndefRow = 0;
    array->deadRows = 0;
    array->preZero = preZero;
    // Untouched until the decoder writes a row, so the hint is in place before the first fault.
    for (JDIMENSION first = 0; first < rowCount; first += array->rowsPerChunk) {
        const JDIMENSION count = std::min(array->rowsPerChunk, rowCount - first);
        auto* blocks = static_cast<JBLOCKROW>((*cinfo->mem->alloc_large)(cinfo, pool, rowBytes * count));
        detail::adviseHugePages(blocks, rowBytes * count);
        for (JDIMENSION r = 0; r < count; ++r) array->rows[first + r] = blocks + size_t(r) * blocksPerRow;
    }
    return array;
}

// Gives the memory of rows [from, to) back to the system, in whole pages. Rows die from the top
// down, so each allocation is given back from its first row: pages already given back cost nothing.
void giveBack(jvirt_barray_ptr array, JDIMENSION from, JDIMENSION to) {
    const size_t rowBytes = sizeof(JBLOCK) * size_t(array->blocksPerRow);
    while (from < to) {
        const JDIMENSION chunkFirst = from / array->rowsPerChunk * array->rowsPerChunk;
        const JDIMENSION end = std::min(to, chunkFirst + array->rowsPerChunk);
        detail::releasePages(array->rows[chunkFirst], size_t(end - chunkFirst) * rowBytes);
        from = end;
    }
}

// Rows are handed out in order: a writer may not skip rows, a reader may read rows never written
// only when they read as zero. The decoder reads only once every scan is in (it never runs libjpeg's
// buffered-image mode) and then in order, one window of rows after the other: rows that fall a whole
// window behind the reader are given back as it goes, so the coefficients shrink while the pixels
// grow. Any later access to them is refused rather than answered with lost data.
JBLOCKARRAY accessArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rowCount,
                        boolean writable) {
    const JDIMENSION endRow = startRow + rowCount;
    if (endRow < startRow || endRow > array->rowCount || rowCount > array->maxAccess ||
        startRow < array->deadRows)
        fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (!writable && startRow > array->deadRows + array->maxAccess) {
        const JDIMENSION dead = startRow - array->maxAccess;
        if (size_t(dead - array->deadRows) * array->blocksPerRow * sizeof(JBLOCK) >= detail::releaseGranule) {
            giveBack(array, array->deadRows, dead);
            array->deadRows = dead;
        }
    }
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
