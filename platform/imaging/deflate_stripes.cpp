#include "imaging/deflate_stripes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "workers/pool.h"

namespace imaging::detail {

namespace {

// Stripes of 1 MiB are large enough that restarting the dictionary costs nothing measurable (under
// 0.1 % of the output), and small enough that the rows and output in flight on every core stay a small
// share of the picture. Data of a few MiB (a rendered page) is cut finer, into 16 stripes of down to
// 256 KiB, so that the cores of a desktop machine all get some. The cut depends on the data alone: the
// same picture gives the same bytes whatever the number of threads.
uint64_t stripeBytesFor(uint64_t totalBytes) {
    return std::clamp<uint64_t>(totalBytes / 16, uint64_t(256) << 10, uint64_t(1) << 20);
}

const uint8_t zlibHeader[2] = {0x78, 0x9c};  // deflate, 32K window, default level, no dictionary

// The zlib stream's trailer: the Adler-32 of the uncompressed data, big-endian.
void sinkAdler(const ByteSink& sink, uint32_t adler) {
    const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8),
                                uint8_t(adler)};
    sink(trailer, 4);
}

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

Compressor makeCompressor(int level) {
    Compressor compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!compressor) throw std::bad_alloc();
    return compressor;
}

// libdeflate always ends its output with a final block. To let the next stripe follow, find where that
// block starts and ends by inflating with Z_BLOCK (zlib reports the bit position at each block boundary),
// clear its BFINAL bit, and append an empty stored block, which pads the stream to a byte boundary.
// `data` has room for 5 more bytes; returns the new size.
size_t makeContinuable(uint8_t* data, size_t size) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw std::bad_alloc();
    z.next_in = data;
    z.avail_in = uInt(size);
    uint8_t scratch[1 << 15];
    uint64_t lastHeaderBit = 0, endBit = 0;
    for (;;) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int rc = inflate(&z, Z_BLOCK);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) {
            inflateEnd(&z);
            throw std::logic_error("deflate stripe does not inflate");
        }
        if (z.data_type & 128) {
            const uint64_t bit = uint64_t(z.total_in) * 8 - (z.data_type & 63);
            if (z.data_type & 64)
                endBit = bit;  // just after the final block's end-of-block code
            else
                lastHeaderBit = bit;  // a block header starts here
        }
    }
    inflateEnd(&z);
    if (endBit == 0 || (endBit + 7) / 8 != size) throw std::logic_error("deflate stripe ends unexpectedly");
    data[lastHeaderBit / 8] &= uint8_t(~(1u << (lastHeaderBit % 8)));
    const uint32_t usedBits = uint32_t(endBit % 8);
    if (usedBits != 0) data[size - 1] &= uint8_t((1u << usedBits) - 1);  // the stored header's bits must be 0
    // The stored block's 3 header bits go into the padding if it has room, else into one more zero byte.
    const uint32_t padding = usedBits == 0 ? 0 : 8 - usedBits;
    if (padding < 3) data[size++] = 0;
    const uint8_t emptyStored[4] = {0x00, 0x00, 0xff, 0xff};  // LEN 0, NLEN ~0
    std::copy(emptyStored, emptyStored + 4, data + size);
    return size + 4;
}

// The fast levels, asked for where the bytes are decoded again at once or saved as they are (the
// pages of the PDF helper). There zlib's own fast deflate, flushed to a byte boundary, does better
// than libdeflate: on a rendered page, whose filtered rows are long runs of one value, libdeflate's
// level 1 and the inflate that finds its final block took 24 ms where zlib took 10 ms, for 15 % more
// output.
constexpr int lastZlibLevel = 3;

// What each thread that compresses stripes keeps from one stripe to the next.
class StripeCompressor {
public:
    explicit StripeCompressor(int level) : m_compressor(nullptr, libdeflate_free_compressor) {
        if (level > lastZlibLevel) {
            m_compressor = makeCompressor(level);
        } else if (deflateInit2(&m_zlib, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~StripeCompressor() {
        if (!m_compressor) deflateEnd(&m_zlib);
    }
    StripeCompressor(const StripeCompressor&) = delete;
    StripeCompressor& operator=(const StripeCompressor&) = delete;

    // Room enough for `length` bytes compressed as one stripe.
    size_t bound(size_t length) {
        return m_compressor ? libdeflate_deflate_compress_bound(m_compressor.get(), length) + 5
                            : deflateBound(&m_zlib, uLong(length)) + 6;
    }

    // Compresses `length` bytes at `rows` as raw deflate into `out`, which has room for bound(length).
    // The last stripe ends with a final block; the others on a byte boundary after an empty stored block,
    // so that the next stripe can follow. Returns the size written.
    size_t compress(const uint8_t* rows, size_t length, uint8_t* out, size_t capacity, bool last) {
        if (!m_compressor) {
            if (deflateReset(&m_zlib) != Z_OK) throw std::logic_error("zlib deflate cannot be reset");
            m_zlib.next_in = const_cast<uint8_t*>(rows);
            m_zlib.avail_in = uInt(length);
            m_zlib.next_out = out;
            m_zlib.avail_out = uInt(capacity);
            const int rc = deflate(&m_zlib, last ? Z_FINISH : Z_SYNC_FLUSH);
            if (rc != (last ? Z_STREAM_END : Z_OK) || m_zlib.avail_in != 0 || m_zlib.avail_out == 0)
                throw std::logic_error("zlib output exceeded its bound");
            return capacity - m_zlib.avail_out;
        }
        const size_t size = libdeflate_deflate_compress(m_compressor.get(), rows, length, out, capacity - 5);
        if (size == 0) throw std::logic_error("libdeflate output exceeded its bound");
        return last ? size : makeContinuable(out, size);
    }

    std::unique_ptr<uint8_t[]> rows;

private:
    Compressor m_compressor;
    z_stream m_zlib{};
};

struct Stripe {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    uint64_t length = 0;  // uncompressed
    uint32_t adler = 0;
    bool ready = false;
};

}  // namespace

void compressRows(uint64_t rowCount, uint64_t rowBytes, int level, const RowMaker& makeRows,
                  const ByteSink& sink) {
    const uint64_t rowsPerStripe = std::max<uint64_t>(1, stripeBytesFor(rowCount * rowBytes) / rowBytes);
    const uint64_t stripeCount = (rowCount + rowsPerStripe - 1) / rowsPerStripe;
    if (stripeCount <= 1) {
        StripeCompressor compressor(level);
        const size_t length = size_t(rowCount * rowBytes);
        std::unique_ptr<uint8_t[]> rows(new uint8_t[length]);
        makeRows(0, rowCount, rows.get());
        const size_t bound = compressor.bound(length);
        std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
        const size_t size = compressor.compress(rows.get(), length, out.get(), bound, true);
        const uint32_t adler = libdeflate_adler32(1, rows.get(), length);
        sink(zlibHeader, 2);
        sink(out.get(), size);
        sinkAdler(sink, adler);
        return;
    }

    std::vector<Stripe> stripes(stripeCount);
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::atomic<uint64_t> nextStripe{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    // Output buffers go back here once written, so that later stripes reuse memory already touched.
    std::vector<std::unique_ptr<uint8_t[]>> spare;

    const size_t rowsSize = size_t(rowsPerStripe * rowBytes);
    // Takes the next stripe and compresses it; false when none is left.
    auto compressNext = [&](StripeCompressor& c) {
        const uint64_t i = nextStripe++;
        if (i >= stripeCount) return false;
        if (!c.rows) c.rows.reset(new uint8_t[rowsSize]);
        const uint64_t first = i * rowsPerStripe;
        const uint64_t count = std::min(rowsPerStripe, rowCount - first);
        const size_t length = size_t(count * rowBytes);
        makeRows(first, count, c.rows.get());
        Stripe stripe;
        stripe.length = length;
        stripe.adler = libdeflate_adler32(1, c.rows.get(), length);
        {
            std::lock_guard lock(mutex);
            if (!spare.empty()) stripe.data = std::move(spare.back()), spare.pop_back();
        }
        const size_t capacity = c.bound(rowsSize);
        if (!stripe.data) stripe.data.reset(new uint8_t[capacity]);
        stripe.size = c.compress(c.rows.get(), length, stripe.data.get(), capacity, i + 1 == stripeCount);
        stripe.ready = true;
        std::lock_guard lock(mutex);
        stripes[i] = std::move(stripe);
        readyChanged.notify_all();
        return true;
    };
    auto fail = [&] {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        readyChanged.notify_all();
    };

    // Declared after everything the workers use, so that it waits for them before that goes.
    workers::TaskGroup group;
    const uint64_t helpers = std::min<uint64_t>(stripeCount, workers::threadCount());
    for (uint64_t t = 0; t < helpers; ++t)
        group.run([&] {
            try {
                StripeCompressor c(level);
                while (!stop && compressNext(c)) {
                }
            } catch (...) {
                fail();
            }
        });

    // Join in order on this thread as the stripes come in. A stripe that no worker has taken yet is
    // compressed here: the pool may be busy with other work, or have no thread at all.
    std::optional<StripeCompressor> own;
    try {
        sink(zlibHeader, 2);
        uLong adler = 1;
        bool failed = false;
        for (uint64_t i = 0; i < stripeCount && !failed; ++i) {
            Stripe& slot = stripes[i];
            Stripe stripe;
            {
                std::unique_lock lock(mutex);
                while (!slot.ready && !failure && nextStripe <= i) {
                    lock.unlock();
                    try {
                        if (!own) own.emplace(level);
                        compressNext(*own);
                    } catch (...) {
                        fail();
                    }
                    lock.lock();
                }
                readyChanged.wait(lock, [&] { return slot.ready || failure; });
                failed = bool(failure);
                if (failed) break;
                stripe = std::move(slot);
            }
            sink(stripe.data.get(), stripe.size);
            adler = adler32_combine(adler, stripe.adler, z_off_t(stripe.length));
            std::lock_guard lock(mutex);
            spare.push_back(std::move(stripe.data));
        }
        if (!failed) {
            sinkAdler(sink, uint32_t(adler));
        }
    } catch (...) {
        stop = true;
        throw;
    }
    group.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace imaging::detail
