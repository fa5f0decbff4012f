#include "imaging/floyd_steinberg.h"

#include <algorithm>

namespace imaging::dither {

void floydSteinberg(const Source& source, const std::vector<neuquant::Rgb>& palette, const neuquant::ColorIndex& index,
                    int transparentIndex, const std::function<void(const uint8_t* row)>& emitRow) {
    const uint32_t w = source.width;
    // Errors, weighted but not yet divided by 16, for this row and the next; one pixel of margin
    // on each side keeps the edge pixels free of branches.
    std::vector<int> current((size_t(w) + 2) * 3, 0), next((size_t(w) + 2) * 3, 0);
    std::vector<uint8_t> out(w);
    neuquant::CellLookup lookup(index);
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* p = source.pixels + size_t(y) * w * source.pixelStride;
        std::fill(next.begin(), next.end(), 0);
        for (uint32_t x = 0; x < w; ++x, p += source.pixelStride) {
            if (source.alphaOffset >= 0 && p[source.alphaOffset] < 128) {
                out[x] = uint8_t(transparentIndex);
                continue;
            }
            int* here = &current[(size_t(x) + 1) * 3];
            int v[3];
            for (int c = 0; c < 3; ++c) v[c] = std::clamp(p[c] + ((here[c] + 8) >> 4), 0, 255);
            const uint8_t chosen = lookup.nearest(v[0], v[1], v[2]);
            out[x] = chosen;
            const neuquant::Rgb& q = palette[chosen];
            const int e[3] = {v[0] - q.r, v[1] - q.g, v[2] - q.b};
            int* below = &next[(size_t(x) + 1) * 3];
            for (int c = 0; c < 3; ++c) {
                here[3 + c] += e[c] * 7;
                below[c - 3] += e[c] * 3;
                below[c] += e[c] * 5;
                below[c + 3] += e[c];
            }
        }
        emitRow(out.data());
        std::swap(current, next);
    }
}

}  // namespace imaging::dither
