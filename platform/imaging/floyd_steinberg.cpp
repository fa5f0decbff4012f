#include "imaging/floyd_steinberg.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "workers/pool.h"

namespace imaging::dither {

namespace {

// Rows run on up to `lanes` pool threads at once as a wavefront: each lane takes the next row when
// it has handed on its last one, and pixel x of row y waits until row y - 1 has finished pixel
// x + 1, the last one that passes error to it. A row only ever waits for rows taken before it, by
// lanes that are running, so the wavefront moves on however few threads the pool can give it. Every
// error reaches a pixel through the same integer sums as in a single pass, so the indices do not
// depend on the number of threads.
class Wavefront {
public:
    Wavefront(const Source& source, const std::vector<neuquant::Rgb>& palette,
              const neuquant::ColorIndex& index, int transparentIndex,
              const std::function<void(const uint8_t* row)>& emitRow, unsigned lanes)
        : m_source(source),
          m_palette(palette),
          m_index(index),
          m_transparentIndex(transparentIndex),
          m_emitRow(emitRow),
          m_lanes(lanes),
          m_rowInts((size_t(source.width) + 2) * 3),
          m_errors(m_rowInts * (lanes + 1), 0),
          m_progress(lanes + 1) {}

    void run() {
        workers::parallelFor(
            m_lanes, [this](size_t) { guarded(); }, m_lanes);
        if (m_failure) std::rethrow_exception(m_failure);
    }

private:
    // Pixels between two reports of a row's progress.
    static constexpr uint32_t chunk = 256;
    static constexpr uint64_t abandoned = std::numeric_limits<uint64_t>::max();

    struct alignas(64) Counter {
        std::atomic<uint64_t> value{0};
        std::atomic<int> sleepers{0};
    };

    void guarded() {
        try {
            rows();
        } catch (...) {
            {
                std::lock_guard lock(m_failureMutex);
                if (!m_failure) m_failure = std::current_exception();
            }
            // Wake every waiting thread; each sees the flag and stops.
            m_abandon.store(true);
            for (Counter& p : m_progress) {
                p.value.store(abandoned);
                p.value.notify_all();
            }
            m_emitted.value.store(abandoned);
            m_emitted.value.notify_all();
        }
    }

    // Errors, weighted but not yet divided by 16, that the row above passes down to row y; one
    // pixel of margin on each side keeps the edge pixels free of branches. Row y reads the slot
    // of y and fills the slot of y + 1. At most `lanes` rows are in flight, all after the last row
    // handed on, so the slot of y + 1 was last read by a row that is done.
    int* errorsOf(uint32_t y) { return &m_errors[size_t(y % (m_lanes + 1)) * m_rowInts]; }
    // Row y's progress: y * width + pixels done, a value that only grows whichever row has the slot.
    Counter& progressOf(uint32_t y) { return m_progress[y % (m_lanes + 1)]; }

    // Waits until `counter` reaches `value`; false when the work was abandoned. Sleeps only after
    // a short spin, and says so, so that reports without a sleeper make no system call.
    bool waitFor(Counter& counter, uint64_t value) {
        for (int spin = 0; spin < 4096; ++spin) {
            if (counter.value.load(std::memory_order_acquire) >= value) return !m_abandon.load();
            if (spin >= 64) std::this_thread::yield();
        }
        counter.sleepers.fetch_add(1);
        for (uint64_t seen = counter.value.load(); seen < value; seen = counter.value.load()) {
            if (m_abandon.load()) break;
            counter.value.wait(seen);
        }
        counter.sleepers.fetch_sub(1);
        return !m_abandon.load();
    }

    void report(Counter& counter, uint64_t value) {
        counter.value.store(value);
        if (counter.sleepers.load() > 0) counter.value.notify_all();
    }

    void rows() {
        const Source& s = m_source;
        const uint32_t w = s.width;
        std::vector<uint8_t> out(w);
        neuquant::CellLookup lookup(m_index);  // fills its cells as it goes: one per lane
        for (uint32_t y; !m_abandon.load() && (y = m_nextRow.fetch_add(1)) < s.height;) {
            const int* in = errorsOf(y) + 3;
            int* below = errorsOf(y + 1) + 3;
            std::fill(below - 3, below - 3 + m_rowInts, 0);
            Counter& mine = progressOf(y);
            Counter& above = progressOf(y + m_lanes);  // the slot of y - 1
            const uint64_t rowStart = uint64_t(y) * w;
            const uint8_t* p = s.pixels + size_t(y) * w * s.pixelStride;
            int carry[3] = {0, 0, 0};  // 7/16 of the left neighbour's error
            for (uint32_t x0 = 0; x0 < w; x0 += chunk) {
                const uint32_t x1 = std::min(w, x0 + chunk);
                if (y > 0 && m_lanes > 1 && !waitFor(above, rowStart - w + std::min(w, x1 + 1))) return;
                for (uint32_t x = x0; x < x1; ++x, p += s.pixelStride) {
                    if (s.alphaOffset >= 0 && p[s.alphaOffset] < 128) {
                        out[x] = uint8_t(m_transparentIndex);
                        carry[0] = carry[1] = carry[2] = 0;
                        continue;
                    }
                    const int* here = in + size_t(x) * 3;
                    int v[3];
                    for (int c = 0; c < 3; ++c)
                        v[c] = std::clamp(p[c] + ((here[c] + carry[c] + 8) >> 4), 0, 255);
                    const uint8_t chosen = lookup.nearest(v[0], v[1], v[2]);
                    out[x] = chosen;
                    const neuquant::Rgb& q = m_palette[chosen];
                    const int e[3] = {v[0] - q.r, v[1] - q.g, v[2] - q.b};
                    int* down = below + size_t(x) * 3;
                    for (int c = 0; c < 3; ++c) {
                        carry[c] = e[c] * 7;
                        down[c - 3] += e[c] * 3;
                        down[c] += e[c] * 5;
                        down[c + 3] += e[c];
                    }
                }
                report(mine, rowStart + x1);
            }
            // Rows finish in order, but are handed on strictly one after the other.
            if (!waitFor(m_emitted, y)) return;
            m_emitRow(out.data());
            report(m_emitted, y + 1);
        }
    }

    const Source& m_source;
    const std::vector<neuquant::Rgb>& m_palette;
    const neuquant::ColorIndex& m_index;
    const int m_transparentIndex;
    const std::function<void(const uint8_t* row)>& m_emitRow;
    const unsigned m_lanes;
    const size_t m_rowInts;
    std::vector<int> m_errors;        // m_lanes + 1 rows of errors
    std::vector<Counter> m_progress;  // m_lanes + 1 rows' progress
    Counter m_emitted;                // rows handed on
    std::atomic<uint32_t> m_nextRow{0};
    std::atomic<bool> m_abandon{false};
    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

}  // namespace

void floydSteinberg(const Source& source, const std::vector<neuquant::Rgb>& palette,
                    const neuquant::ColorIndex& index, int transparentIndex,
                    const std::function<void(const uint8_t* row)>& emitRow, unsigned threads) {
    if (source.width == 0 || source.height == 0) return;
    threads = std::clamp(threads, 1u, source.height);
    Wavefront(source, palette, index, transparentIndex, emitRow, threads).run();
}

}  // namespace imaging::dither
