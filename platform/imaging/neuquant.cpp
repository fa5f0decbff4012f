#include "imaging/neuquant.h"

#include <algorithm>
#include <cstdlib>

namespace imaging::neuquant {

namespace {

// Four primes near 500: the learning walk steps through the pixels by one that does not divide
// their number, so it visits them spread evenly over the picture.
constexpr size_t primes[4] = {499, 491, 487, 503};

constexpr int cycles = 100;  // learning cycles: alpha and the radius shrink once per cycle

constexpr int netBiasShift = 4;  // neuron colours are kept with 4 extra bits of precision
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

// The network, kept as one array per field so that the competition over all neurons vectorises.
class Network {
public:
    explicit Network(int size) : m_size(size), m_r(size), m_g(size), m_b(size), m_freq(size), m_bias(size), m_dist(size), m_biasDist(size) {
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
        auto unbias = [](int v) { return uint8_t(std::clamp((v + (1 << (netBiasShift - 1))) >> netBiasShift, 0, 255)); };
        std::vector<Rgb> out(static_cast<size_t>(m_size));
        for (int i = 0; i < m_size; ++i) out[i] = Rgb{unbias(m_r[i]), unbias(m_g[i]), unbias(m_b[i])};
        return out;
    }

private:
    void setRadPower(int rad, int alpha) {
        for (int i = 0; i < rad; ++i) m_radPower[i] = alpha * (((rad * rad - i * i) * radBias) / (rad * rad));
    }

    // Finds the closest neuron and the closest one once biased against neurons that win often;
    // updates every neuron's frequency and bias; returns the biased winner.
    int contest(int r, int g, int b) {
        const int n = m_size;
        int* dist = m_dist.data();
        int* biasDist = m_biasDist.data();
        for (int i = 0; i < n; ++i) {
            const int d = std::abs(m_r[i] - r) + std::abs(m_g[i] - g) + std::abs(m_b[i] - b);
            dist[i] = d;
            biasDist[i] = d - (m_bias[i] >> (intBiasShift - netBiasShift));
        }
        for (int i = 0; i < n; ++i) {
            const int betaFreq = m_freq[i] >> betaShift;
            m_freq[i] -= betaFreq;
            m_bias[i] += betaFreq << gammaShift;
        }
        int best = 0, bestBiased = 0;
        for (int i = 1; i < n; ++i) {
            if (dist[i] < dist[best]) best = i;
            if (biasDist[i] < biasDist[bestBiased]) bestBiased = i;
        }
        m_freq[best] += beta;
        m_bias[best] -= betaGamma;
        return bestBiased;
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

    int m_size;
    std::vector<int> m_r, m_g, m_b;  // colours, shifted up by netBiasShift
    std::vector<int> m_freq, m_bias;
    std::vector<int> m_dist, m_biasDist;  // scratch of contest
    std::vector<int> m_radPower;
};

}  // namespace

std::vector<Rgb> learnPalette(const uint8_t* pixels, size_t pixelCount, size_t stride, int alphaOffset, int colors,
                              int samplingFactor) {
    colors = std::clamp(colors, 2, 256);
    Network network(colors);
    if (pixelCount > 0) network.learn(pixels, pixelCount, stride, alphaOffset, std::max(samplingFactor, 1));
    return network.palette();
}

ColorIndex::ColorIndex(const std::vector<Rgb>& palette) {
    for (size_t i = 0; i < palette.size(); ++i)
        m_entries.push_back(Entry{palette[i].g, palette[i].r, palette[i].b, int(i)});
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.g < b.g; });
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

}  // namespace imaging::neuquant
