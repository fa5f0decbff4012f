#include "imaging/neuquant.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imaging::neuquant {

namespace {

// Four primes near 500: the learning walk steps through the pixels by one that does not divide
// their number, so it visits them spread evenly over the picture.
constexpr size_t primes[4] = {499, 491, 487, 503};

constexpr int cycles = 100;  // learning cycles: alpha and the radius shrink once per cycle

constexpr int netBiasShift = 4;   // neuron colours are kept with 4 extra bits of precision
constexpr int intBiasShift = 16;  // frequency and bias precision
constexpr int intBias = 1 << intBiasShift;
constexpr int gammaShift = 10;
constexpr int betaShift = 10;
constexpr int beta = intBias >> betaShift;  // frequency learning rate, 1/1024
constexpr int betaGamma = intBias << (gammaShift - betaShift);

constexpr int radiusBiasShift = 6;
constexpr int radiusBias = 1 << radiusBiasShift;
constexpr int radiusDecrease = 30;  // the radius shrinks by 1/30 per cycle

constexpr int alphaBiasShift = 10;
constexpr int initAlpha = 1 << alphaBiasShift;
constexpr int radBiasShift = 8;
constexpr int radBias = 1 << radBiasShift;
constexpr int alphaRadBiasShift = alphaBiasShift + radBiasShift;
constexpr int alphaRadBias = 1 << alphaRadBiasShift;

// The competition of one sample against every neuron. Finds the closest neuron and the closest
// once biased against neurons that win often (the first of equals in both), and lets every neuron's
// frequency and bias decay. Neuron arrays hold a multiple of 8 entries.
struct Winners {
    int best = 0;
    int biased = 0;
};

struct Neurons {
    int count;  // a multiple of 8; padding neurons sit far outside the colour cube
    const int *r, *g, *b;
    int *freq, *bias;
};

Winners contestScalar(const Neurons& n, int r, int g, int b) {
    Winners w;
    int bestDist = INT_MAX, bestBiasDist = INT_MAX;
    for (int i = 0; i < n.count; ++i) {
        const int d = std::abs(n.r[i] - r) + std::abs(n.g[i] - g) + std::abs(n.b[i] - b);
        const int biasDist = d - (n.bias[i] >> (intBiasShift - netBiasShift));
        if (d < bestDist) bestDist = d, w.best = i;
        if (biasDist < bestBiasDist) bestBiasDist = biasDist, w.biased = i;
        const int betaFreq = n.freq[i] >> betaShift;
        n.freq[i] -= betaFreq;
        n.bias[i] += betaFreq << gammaShift;
    }
    return w;
}

#if defined(__x86_64__)
// The same, eight neurons at a time: each lane keeps its own first minimum and its index, and the
// lanes are merged at the end (smallest value, then smallest index), which gives the same winners.
__attribute__((target("avx2"))) Winners contestAvx2(const Neurons& n, int r, int g, int b) {
    const __m256i vr = _mm256_set1_epi32(r), vg = _mm256_set1_epi32(g), vb = _mm256_set1_epi32(b);
    __m256i minDist = _mm256_set1_epi32(INT_MAX), minBias = minDist;
    __m256i atDist = _mm256_setzero_si256(), atBias = atDist;
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    for (int i = 0; i < n.count; i += 8) {
        const __m256i nr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n.r + i));
        const __m256i ng = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n.g + i));
        const __m256i nb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n.b + i));
        const __m256i d = _mm256_add_epi32(_mm256_add_epi32(_mm256_abs_epi32(_mm256_sub_epi32(nr, vr)),
                                                            _mm256_abs_epi32(_mm256_sub_epi32(ng, vg))),
                                           _mm256_abs_epi32(_mm256_sub_epi32(nb, vb)));
        const __m256i bias = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n.bias + i));
        const __m256i freq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n.freq + i));
        const __m256i biasDist = _mm256_sub_epi32(d, _mm256_srai_epi32(bias, intBiasShift - netBiasShift));
        const __m256i betaFreq = _mm256_srai_epi32(freq, betaShift);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(n.freq + i), _mm256_sub_epi32(freq, betaFreq));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(n.bias + i),
                            _mm256_add_epi32(bias, _mm256_slli_epi32(betaFreq, gammaShift)));
        const __m256i closer = _mm256_cmpgt_epi32(minDist, d);
        minDist = _mm256_blendv_epi8(minDist, d, closer);
        atDist = _mm256_blendv_epi8(atDist, index, closer);
        const __m256i closerBiased = _mm256_cmpgt_epi32(minBias, biasDist);
        minBias = _mm256_blendv_epi8(minBias, biasDist, closerBiased);
        atBias = _mm256_blendv_epi8(atBias, index, closerBiased);
        index = _mm256_add_epi32(index, eight);
    }
    alignas(32) int dist[8], distAt[8], bias[8], biasAt[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(dist), minDist);
    _mm256_store_si256(reinterpret_cast<__m256i*>(distAt), atDist);
    _mm256_store_si256(reinterpret_cast<__m256i*>(bias), minBias);
    _mm256_store_si256(reinterpret_cast<__m256i*>(biasAt), atBias);
    Winners w{distAt[0], biasAt[0]};
    int bestDist = dist[0], bestBias = bias[0];
    for (int lane = 1; lane < 8; ++lane) {
        if (dist[lane] < bestDist || (dist[lane] == bestDist && distAt[lane] < w.best))
            bestDist = dist[lane], w.best = distAt[lane];
        if (bias[lane] < bestBias || (bias[lane] == bestBias && biasAt[lane] < w.biased))
            bestBias = bias[lane], w.biased = biasAt[lane];
    }
    return w;
}
#endif

using ContestFunction = Winners (*)(const Neurons&, int, int, int);

ContestFunction pickContest() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return contestAvx2;
#endif
    return contestScalar;
}

// The network, kept as one array per field so that the competition over all neurons vectorises.
class Network {
public:
    explicit Network(int size)
        : m_size(size),
          m_padded((size + 7) / 8 * 8),
          m_r(m_padded, padColour),
          m_g(m_padded, padColour),
          m_b(m_padded, padColour),
          m_freq(m_padded, 0),
          m_bias(m_padded, 0),
          m_contest(pickContest()) {
        // Neurons start on the grey diagonal with equal frequencies.
        for (int i = 0; i < size; ++i) {
            const int v = (i << (netBiasShift + 8)) / size;
            m_r[i] = m_g[i] = m_b[i] = v;
            m_freq[i] = intBias / size;
        }
        m_radPower.resize(size_t(size >> 3) + 1);
    }

    void learn(const uint8_t* pixels, size_t count, size_t stride, int alphaOffset, int samplingFactor) {
        if (count < primes[3]) samplingFactor = 1;
        const int alphaDecrease = 30 + (samplingFactor - 1) / 3;
        const size_t samples = count / size_t(samplingFactor);
        size_t delta = samples / cycles;
        if (delta == 0) delta = 1;
        int alpha = initAlpha;
        int radius = (m_size >> 3) * radiusBias;
        int rad = radius >> radiusBiasShift;
        if (rad <= 1) rad = 0;
        setRadPower(rad, alpha);

        size_t step = primes[3];
        for (size_t prime : primes)
            if (count % prime != 0) {
                step = prime;
                break;
            }
        step %= count;  // tiny pictures: any step is a whole walk
        if (step == 0) step = 1;

        size_t pos = 0;
        for (size_t i = 0; i < samples;) {
            const uint8_t* p = pixels + pos * stride;
            if (alphaOffset < 0 || p[alphaOffset] >= 128) {
                const int r = p[0] << netBiasShift, g = p[1] << netBiasShift, b = p[2] << netBiasShift;
                const int j = contest(r, g, b);
                alterSingle(alpha, j, r, g, b);
                if (rad) alterNeighbours(rad, j, r, g, b);
            }
            pos += step;
            if (pos >= count) pos -= count;
            ++i;
            if (i % delta == 0) {
                alpha -= alpha / alphaDecrease;
                radius -= radius / radiusDecrease;
                rad = radius >> radiusBiasShift;
                if (rad <= 1) rad = 0;
                setRadPower(rad, alpha);
            }
        }
    }

    // The colours with the extra precision removed, rounded.
    std::vector<Rgb> palette() const {
        auto unbias = [](int v) {
            return uint8_t(std::clamp((v + (1 << (netBiasShift - 1))) >> netBiasShift, 0, 255));
        };
        std::vector<Rgb> out(static_cast<size_t>(m_size));
        for (int i = 0; i < m_size; ++i) out[i] = Rgb{unbias(m_r[i]), unbias(m_g[i]), unbias(m_b[i])};
        return out;
    }

private:
    void setRadPower(int rad, int alpha) {
        for (int i = 0; i < rad; ++i) m_radPower[i] = alpha * (((rad * rad - i * i) * radBias) / (rad * rad));
    }

    int contest(int r, int g, int b) {
        const Winners w = m_contest(
            Neurons{m_padded, m_r.data(), m_g.data(), m_b.data(), m_freq.data(), m_bias.data()}, r, g, b);
        m_freq[w.best] += beta;
        m_bias[w.best] -= betaGamma;
        return w.biased;
    }

    // Moves neuron i towards the colour by alpha / initAlpha.
    void alterSingle(int alpha, int i, int r, int g, int b) {
        m_r[i] -= (alpha * (m_r[i] - r)) / initAlpha;
        m_g[i] -= (alpha * (m_g[i] - g)) / initAlpha;
        m_b[i] -= (alpha * (m_b[i] - b)) / initAlpha;
    }

    // Moves the neurons within `rad` of i towards the colour, less the further they are.
    void alterNeighbours(int rad, int i, int r, int g, int b) {
        const int lo = std::max(i - rad, -1), hi = std::min(i + rad, m_size);
        int j = i + 1, k = i - 1, m = 1;
        auto move = [&](int n, int a) {
            m_r[n] -= int((int64_t(a) * (m_r[n] - r)) / alphaRadBias);
            m_g[n] -= int((int64_t(a) * (m_g[n] - g)) / alphaRadBias);
            m_b[n] -= int((int64_t(a) * (m_b[n] - b)) / alphaRadBias);
        };
        while (j < hi || k > lo) {
            const int a = m_radPower[m++];
            if (j < hi) move(j++, a);
            if (k > lo) move(k--, a);
        }
    }

    static constexpr int padColour = 1 << 24;  // never the closest to any colour

    int m_size;
    int m_padded;
    std::vector<int> m_r, m_g, m_b;  // colours, shifted up by netBiasShift
    std::vector<int> m_freq, m_bias;
    std::vector<int> m_radPower;
    ContestFunction m_contest;
};

}  // namespace

std::vector<Rgb> learnPalette(const uint8_t* pixels, size_t pixelCount, size_t stride, int alphaOffset,
                              int colors, int samplingFactor) {
    colors = std::clamp(colors, 2, 256);
    Network network(colors);
    if (pixelCount > 0) network.learn(pixels, pixelCount, stride, alphaOffset, std::max(samplingFactor, 1));
    return network.palette();
}

ColorIndex::ColorIndex(const std::vector<Rgb>& palette) {
    for (size_t i = 0; i < palette.size(); ++i)
        m_entries.push_back(Entry{palette[i].g, palette[i].r, palette[i].b, int(i)});
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.g < b.g; });
    // m_start[g]: the middle of the run of entries with this green, or the first entry above it.
    const int last = int(m_entries.size()) - 1;
    int previous = 0, runStart = 0;
    for (int i = 0; i <= last; ++i) {
        const int g = m_entries[i].g;
        if (g != previous) {
            m_start[previous] = (runStart + i) >> 1;
            for (int j = previous + 1; j < g; ++j) m_start[j] = i;
            previous = g;
            runStart = i;
        }
    }
    m_start[previous] = (runStart + last) >> 1;
    for (int j = previous + 1; j < 256; ++j) m_start[j] = last;
}

uint8_t ColorIndex::nearest(int r, int g, int b) const {
    const int n = int(m_entries.size());
    int bestDist = 1000, best = 0;
    int i = m_start[std::clamp(g, 0, 255)], j = i - 1;
    // Walk up and down from the green start; stop each way once green alone is no closer.
    while (i < n || j >= 0) {
        if (i < n) {
            const Entry& e = m_entries[i];
            int d = e.g - g;
            if (d >= bestDist) {
                i = n;
            } else {
                ++i;
                d = std::abs(d) + std::abs(e.r - r);
                if (d < bestDist) {
                    d += std::abs(e.b - b);
                    if (d < bestDist) bestDist = d, best = e.index;
                }
            }
        }
        if (j >= 0) {
            const Entry& e = m_entries[j];
            int d = g - e.g;
            if (d >= bestDist) {
                j = -1;
            } else {
                --j;
                d = std::abs(d) + std::abs(e.r - r);
                if (d < bestDist) {
                    d += std::abs(e.b - b);
                    if (d < bestDist) bestDist = d, best = e.index;
                }
            }
        }
    }
    return uint8_t(best);
}

void ColorIndex::candidates(const std::array<int, 3>& lo, const std::array<int, 3>& hi,
                            std::vector<Candidate>& out) const {
    // Every colour in the box is at most `bound` from the entry nearest to the box's centre, so an
    // entry further than that from the whole box is never the nearest.
    const int cr = (lo[0] + hi[0]) / 2, cg = (lo[1] + hi[1]) / 2, cb = (lo[2] + hi[2]) / 2;
    const int centre = nearest(cr, cg, cb);
    int bound = 0;
    for (const Entry& e : m_entries)
        if (e.index == centre) bound = std::abs(e.r - cr) + std::abs(e.g - cg) + std::abs(e.b - cb);
    bound += std::max(cr - lo[0], hi[0] - cr) + std::max(cg - lo[1], hi[1] - cg) +
             std::max(cb - lo[2], hi[2] - cb);
    auto gap = [](int v, int l, int h) { return v < l ? l - v : v > h ? v - h : 0; };
    auto consider = [&](const Entry& e) {
        const int d = gap(e.r, lo[0], hi[0]) + gap(e.g, lo[1], hi[1]) + gap(e.b, lo[2], hi[2]);
        if (d <= bound)
            out.push_back(Candidate{uint8_t(e.r), uint8_t(e.g), uint8_t(e.b), uint8_t(e.index), d});
    };
    const size_t first = out.size();
    // Green-sorted: walk outwards from the centre's green until green alone is too far.
    const int n = int(m_entries.size());
    const int start = m_start[std::clamp(cg, 0, 255)];
    for (int i = start; i < n && gap(m_entries[i].g, lo[1], hi[1]) <= bound; ++i) consider(m_entries[i]);
    for (int i = start - 1; i >= 0 && gap(m_entries[i].g, lo[1], hi[1]) <= bound; --i) consider(m_entries[i]);
    std::sort(out.begin() + long(first), out.end(), [](const Candidate& a, const Candidate& b) {
        return a.gap != b.gap ? a.gap < b.gap : a.index < b.index;
    });
}

CellLookup::CellLookup(const ColorIndex& index)
    : m_index(index), m_cells(size_t(cellsPerSide) * cellsPerSide * cellsPerSide, 0) {}

void CellLookup::fill(int cell, int r, int g, int b) {
    const int size = 1 << cellShift;
    const std::array<int, 3> lo = {r & ~(size - 1), g & ~(size - 1), b & ~(size - 1)};
    const size_t first = m_candidates.size();
    m_index.candidates(lo, {lo[0] + size - 1, lo[1] + size - 1, lo[2] + size - 1}, m_candidates);
    m_cells[size_t(cell)] = uint32_t(first) << 9 | uint32_t(m_candidates.size() - first);
}

uint8_t CellLookup::nearest(int r, int g, int b) {
    const int cell = ((r >> cellShift) * cellsPerSide + (g >> cellShift)) * cellsPerSide + (b >> cellShift);
    if (m_cells[size_t(cell)] == 0) fill(cell, r, g, b);
    const uint32_t slot = m_cells[size_t(cell)];
    const ColorIndex::Candidate* c = m_candidates.data() + (slot >> 9);
    const uint32_t count = slot & 0x1FF;
    uint8_t best = c[0].index;
    int bestDist = INT_MAX;
    // Closest to the cell first: once an entry's distance to the whole cell reaches the best
    // distance so far, no later one can be nearer.
    for (uint32_t k = 0; k < count && c[k].gap < bestDist; ++k) {
        const int d = std::abs(c[k].r - r) + std::abs(c[k].g - g) + std::abs(c[k].b - b);
        if (d < bestDist) bestDist = d, best = c[k].index;
    }
    return best;
}

}  // namespace imaging::neuquant
