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
std::vector<Rgb> learnPalette(const uint8_t* pixels, size_t pixelCount, size_t stride, int alphaOffset,
                              int colors, int samplingFactor);

// Nearest palette entry by the sum of channel differences, searched outwards from the entries
// whose green is closest.
class ColorIndex {
public:
    explicit ColorIndex(const std::vector<Rgb>& palette);
    uint8_t nearest(int r, int g, int b) const;

    // One entry that can be the nearest to some colour of a box, with its distance to the box.
    struct Candidate {
        uint8_t r, g, b, index;
        int gap;
    };
    // Appends to `out` every entry that can be the nearest to some colour in the box [lo, hi]
    // (inclusive, per channel r, g, b), the closest to the box first.
    void candidates(const std::array<int, 3>& lo, const std::array<int, 3>& hi,
                    std::vector<Candidate>& out) const;

private:
    struct Entry {
        int g, r, b, index;
    };
    std::vector<Entry> m_entries;    // sorted by green
    std::array<int, 256> m_start{};  // per green level: where the search starts
};

// The nearest entry through a grid of colour cells 8 levels wide per channel, each holding the few
// entries that can be nearest to a colour inside it, found through the index the first time the
// cell is asked for. Gives an entry as near as ColorIndex::nearest does, at a fraction of the cost
// when millions of pixels are looked up. Not thread-safe: it fills its cells as it goes.
class CellLookup {
public:
    explicit CellLookup(const ColorIndex& index);
    uint8_t nearest(int r, int g, int b);

private:
    static constexpr int cellShift = 3;
    static constexpr int cellsPerSide = 256 >> cellShift;

    void fill(int cell, int r, int g, int b);

    const ColorIndex& m_index;
    std::vector<uint32_t> m_cells;  // per cell: first candidate << 9 | count, or 0 before it is filled
    std::vector<ColorIndex::Candidate> m_candidates;
};

}  // namespace imaging::neuquant
