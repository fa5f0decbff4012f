#include "imaging/png_unfilter.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace imaging::png {

namespace {

uint8_t paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Byte by byte, for any pixel size. Each output byte is written only after its input byte is read, which
// is what lets `out` trail `in` in one buffer.
void unfilterScalar(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n,
                    size_t bpp) {
    switch (filter) {
        case FilterSub:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + (i >= bpp ? out[i - bpp] : 0));
            break;
        case FilterUp:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + prev[i]);
            break;
        case FilterAverage:
            for (size_t i = 0; i < n; ++i)
                out[i] = uint8_t(in[i] + (((i >= bpp ? out[i - bpp] : 0) + prev[i]) >> 1));
            break;
        case FilterPaeth:
            for (size_t i = 0; i < n; ++i) {
                const int a = i >= bpp ? out[i - bpp] : 0, c = i >= bpp ? prev[i - bpp] : 0;
                out[i] = uint8_t(in[i] + paethPredictor(a, prev[i], c));
            }
            break;
    }
}

#ifdef __SSE2__

// Sub, Average and Paeth depend on the pixel to the left, so they run one pixel at a time with its bytes
// in SIMD lanes; Up has no such dependency and runs 16 bytes at a time.

// One pixel into the low lanes and back. The odd sizes are put together in general registers: a
// round trip of a partly written 8-byte word through memory would stall on store forwarding.
template <size_t Bpp>
__m128i loadPixel(const uint8_t* p) {
    if constexpr (Bpp == 3) {
        uint16_t low;
        std::memcpy(&low, p, 2);
        return _mm_cvtsi32_si128(int(low | uint32_t(p[2]) << 16));
    } else if constexpr (Bpp == 6) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 2);
        return _mm_cvtsi64_si128(int64_t(low | uint64_t(high) << 32));
    } else if constexpr (Bpp == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(int(v));
    } else {
        static_assert(Bpp == 8);
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
}

template <size_t Bpp>
void storePixel(uint8_t* p, __m128i v) {
    if constexpr (Bpp == 3) {
        const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
        const uint16_t low = uint16_t(x);
        std::memcpy(p, &low, 2);
        p[2] = uint8_t(x >> 16);
    } else if constexpr (Bpp == 6) {
        const uint64_t x = uint64_t(_mm_cvtsi128_si64(v));
        const uint32_t low = uint32_t(x);
        const uint16_t high = uint16_t(x >> 32);
        std::memcpy(p, &low, 4);
        std::memcpy(p + 4, &high, 2);
    } else if constexpr (Bpp == 4) {
        const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
        std::memcpy(p, &x, 4);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    }
}

void unfilterUp(const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(x, b));
    }
    for (; i < n; ++i) out[i] = uint8_t(in[i] + prev[i]);
}

template <size_t Bpp>
void unfilterSub(const uint8_t* in, uint8_t* out, size_t n) {
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < n; i += Bpp) {
        a = _mm_add_epi8(loadPixel<Bpp>(in + i), a);
        storePixel<Bpp>(out + i, a);
    }
}

template <size_t Bpp>
void unfilterAverage(const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < n; i += Bpp) {
        const __m128i b = loadPixel<Bpp>(prev + i);
        // _mm_avg_epu8 rounds up; the filter rounds down.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(loadPixel<Bpp>(in + i), mean);
        storePixel<Bpp>(out + i, a);
    }
}

__m128i absolute16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

__m128i select(__m128i mask, __m128i ifSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// The predictor for a, b and c (left, above, above-left) in 16-bit lanes, as bytes in the low lanes.
// Inlined by force: a call in the middle of the pixel loop costs as much as the predictor itself.
[[gnu::always_inline]] inline __m128i paethPredictor(__m128i a, __m128i b, __m128i c) {
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = absolute16(bc), pb = absolute16(ac), pc = absolute16(_mm_add_epi16(bc, ac));
    const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
    // a on ties with b or c, then b on ties with c.
    const __m128i predictor =
        select(_mm_cmpeq_epi16(pa, smallest), a, select(_mm_cmpeq_epi16(pb, smallest), b, c));
    return _mm_packus_epi16(predictor, predictor);
}

template <size_t Bpp>
void unfilterPaeth(const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;
    for (size_t i = 0; i < n; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<Bpp>(prev + i), zero);
        const __m128i x = _mm_add_epi8(loadPixel<Bpp>(in + i), paethPredictor(a, b, c));
        storePixel<Bpp>(out + i, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

// Two Paeth rows at once, the second one pixel behind the first: each pixel waits for its left
// neighbour, so one row alone leaves the processor idle between pixels, and the second row fills that
// time. The second row's above and above-left pixels come straight from the first row's results.
template <size_t Bpp>
void unfilterPaethPair(const uint8_t* in0, const uint8_t* in1, uint8_t* out0, uint8_t* out1,
                       const uint8_t* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a0 = zero, c0 = zero, a1 = zero, c1 = zero;
    auto first = [&](size_t i) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<Bpp>(prev + i), zero);
        const __m128i x = _mm_add_epi8(loadPixel<Bpp>(in0 + i), paethPredictor(a0, b, c0));
        storePixel<Bpp>(out0 + i, x);
        a0 = _mm_unpacklo_epi8(x, zero);
        c0 = b;
        return a0;
    };
    auto second = [&](size_t i, __m128i b) {
        const __m128i x = _mm_add_epi8(loadPixel<Bpp>(in1 + i), paethPredictor(a1, b, c1));
        storePixel<Bpp>(out1 + i, x);
        a1 = _mm_unpacklo_epi8(x, zero);
        c1 = b;
    };
    __m128i above = first(0);
    for (size_t i = Bpp; i < n; i += Bpp) {
        const __m128i next = first(i);
        second(i - Bpp, above);
        above = next;
    }
    second(n - Bpp, above);
}

// Runs `kernel.template operator()<Bpp>()` for the pixel sizes that have SIMD kernels; false for the
// others.
template <typename Kernel>
bool forSimdPixelSize(uint32_t bpp, Kernel&& kernel) {
    switch (bpp) {
        case 3: kernel.template operator()<3>(); return true;
        case 4: kernel.template operator()<4>(); return true;
        case 6: kernel.template operator()<6>(); return true;
        case 8: kernel.template operator()<8>(); return true;
    }
    return false;
}

template <size_t Bpp>
void unfilterPixels(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    switch (filter) {
        case FilterSub: unfilterSub<Bpp>(in, out, n); break;
        case FilterAverage: unfilterAverage<Bpp>(in, out, prev, n); break;
        case FilterPaeth: unfilterPaeth<Bpp>(in, out, prev, n); break;
    }
}

#endif

}  // namespace

bool unfilterRow(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t rowBytes,
                 uint32_t bpp) {
    if (filter > FilterPaeth) return false;
    if (filter == FilterNone) {
        if (out != in) std::memmove(out, in, rowBytes);
        return true;
    }
#ifdef __SSE2__
    if (filter == FilterUp) {
        unfilterUp(in, out, prev, rowBytes);
        return true;
    }
    if (forSimdPixelSize(bpp, [&]<size_t Bpp>() { unfilterPixels<Bpp>(filter, in, out, prev, rowBytes); }))
        return true;
#endif
    unfilterScalar(filter, in, out, prev, rowBytes, bpp);
    return true;
}

bool unfilterInPlace(uint8_t* data, size_t rowBytes, uint32_t height, uint32_t bpp) {
    const size_t stride = rowBytes + 1;
    const std::vector<uint8_t> zeros(rowBytes);
    [[maybe_unused]] std::vector<uint8_t> second;
    for (uint32_t y = 0; y < height;) {
        const uint8_t* in = data + size_t(y) * stride;
        uint8_t* out = data + size_t(y) * rowBytes;
        const uint8_t* above = y == 0 ? zeros.data() : out - rowBytes;
#ifdef __SSE2__
        if (y + 1 < height && in[0] == FilterPaeth && in[stride] == FilterPaeth) {
            // The second row's output would overwrite the end of the first row's input, which is still
            // unread: it goes to a row of its own and is moved into place after both.
            second.resize(rowBytes);
            const auto pair = [&]<size_t Bpp>() {
                unfilterPaethPair<Bpp>(in + 1, in + stride + 1, out, second.data(), above, rowBytes);
            };
            if (forSimdPixelSize(bpp, pair)) {
                std::memcpy(out + rowBytes, second.data(), rowBytes);
                y += 2;
                continue;
            }
        }
#endif
        if (!unfilterRow(in[0], in + 1, out, above, rowBytes, bpp)) return false;
        ++y;
    }
    return true;
}

void bigEndianToNative16(uint8_t* samples, size_t count) {
    if constexpr (std::endian::native == std::endian::big) return;
    size_t i = 0;
#ifdef __SSE2__
    for (; i + 8 <= count; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(samples + 2 * i);
        const __m128i v = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
#endif
    for (; i < count; ++i) {
        uint8_t* p = samples + 2 * i;
        const uint8_t high = p[0];
        p[0] = p[1];
        p[1] = high;
    }
}

}  // namespace imaging::png
