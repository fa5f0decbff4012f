#pragma once

#include <cstdint>
#include <functional>

// One zlib stream made from rows of data, compressed with libdeflate (zlib at levels 1 to 3) in horizontal
// stripes on several threads of the worker pool when the data is large.
namespace imaging::detail {

// Fills `rowCount` rows of `rowBytes` bytes each into `dst`, starting with row `firstRow`. Called from
// pool threads, several stripes at once: it must only read shared data.
using RowMaker = std::function<void(uint64_t firstRow, uint64_t rowCount, uint8_t* dst)>;
// Takes the stream's bytes in order; called on the calling thread only.
using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

// Compresses `rowCount` rows of `rowBytes` bytes at deflate `level` into one zlib stream passed to `sink`.
// Data that fits in one stripe is compressed in one piece. Larger data is cut into stripes of
// whole rows, each compressed on its own (over the worker pool, the calling thread taking part) as raw
// deflate that ends on a byte boundary with an empty stored block; only the last stripe's final block keeps
// BFINAL, and the Adler-32 is combined over all stripes. Blocks until done; rethrows what a worker threw.
void compressRows(uint64_t rowCount, uint64_t rowBytes, int level, const RowMaker& makeRows,
                  const ByteSink& sink);

}  // namespace imaging::detail
