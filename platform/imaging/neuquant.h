#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// NeuQuant: a Kohonen self-organising network of colour neurons trained on a sample of the
// picture's pixels, then looked up through an index sorted on green.
namespace imaging::neuquant {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Learns a palette of `colors` entries (2 to 256) from `pixelCount` 8-bit pixels at `pixels`,
// `stride` bytes apart, red, green and blue in the first three bytes. With `alphaOffset` >= 0
// the byte there is alpha, and pixels below 128 take no part. `samplingFactor` 1 looks at every
// pixel, 10 at about one in ten; pictures smaller than the sampling primes are looked at whole.
std::vector<Rgb> learnPalette(const uint8_t* pixels, size_t pixelCount, size_t stride, int alphaOffset, int colors,
                              int samplingFactor);

// Nearest palette entry by the sum of channel differences, searched outwards from the entries
// whose green is closest.
class ColorIndex {
public:
    explicit ColorIndex(const std::vector<Rgb>& palette);
    uint8_t nearest(int r, int g, int b) const;

private:
    struct Entry {
        int g, r, b, index;
    };
    std::vector<Entry> m_entries;    // sorted by green
    std::array<int, 256> m_start{};  // per green level: where the search starts
};

}  // namespace imaging::neuquant
