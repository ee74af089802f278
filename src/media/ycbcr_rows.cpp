#include "media/ycbcr_rows.h"

#include <windows.h>

#include <emmintrin.h>

#include <cstring>

namespace media {

namespace {

// JPEG's own YCbCr (the JFIF equations) in 15-bit fixed point, so that a decoder turns the samples
// back into the frame's colours. Each chroma row sums to zero and its largest weight is half of
// 32768, so every result lies within 0..255 without clamping; >> of a negative value is an
// arithmetic shift. The plain code takes the products from tables, which are faster there than
// multiplying.
constexpr int kYb = 3736, kYg = 19235, kYr = 9798;
constexpr int kUb = 16384, kUg = -10855, kUr = -5529;
constexpr int kVb = -2664, kVg = -13720, kVr = 16384;

struct Products {
    int value[256];
};
constexpr Products Times(int coefficient) {
    Products p{};
    for (int i = 0; i < 256; ++i)
        p.value[i] = i * coefficient;
    return p;
}
constexpr Products kYgTimes = Times(kYg), kYrTimes = Times(kYr), kYbTimes = Times(kYb);
constexpr Products kUgTimes = Times(kUg), kUrTimes = Times(kUr), kVgTimes = Times(kVg), kVbTimes = Times(kVb);
static_assert(kUb == 1 << 14 && kVr == 1 << 14);

inline int Luma(const std::uint8_t* p) noexcept {
    return (kYgTimes.value[p[1]] + kYrTimes.value[p[2]] + kYbTimes.value[p[0]]) >> 15;
}
inline int BlueChroma(const std::uint8_t* p) noexcept {
    return (((p[0] << 14) + kUgTimes.value[p[1]] + kUrTimes.value[p[2]]) >> 15) + 128;
}
inline int RedChroma(const std::uint8_t* p) noexcept {
    return (((p[2] << 14) + kVgTimes.value[p[1]] + kVbTimes.value[p[0]]) >> 15) + 128;
}
inline std::uint8_t Byte(int value) noexcept {
    return static_cast<std::uint8_t>(value);
}

}  // namespace

void PackRow(const std::uint8_t* p, int width, std::uint8_t* o) noexcept {
    int x = 0;
    for (; x + 1 < width; x += 2, p += 6, o += 4) {
        o[0] = Byte(Luma(p));
        o[1] = Byte((BlueChroma(p) + BlueChroma(p + 3)) >> 1);
        o[2] = Byte(Luma(p + 3));
        o[3] = Byte((RedChroma(p) + RedChroma(p + 3)) >> 1);
    }
    if (x < width) {  // an odd last pixel is its own pair
        o[0] = o[2] = Byte(Luma(p));
        o[1] = Byte(BlueChroma(p));
        o[3] = Byte(RedChroma(p));
    }
}

void UnpackRow(const std::uint8_t* in, int width, std::uint8_t* out) noexcept {
    int x = 0;
    for (; x + 1 < width; x += 2, in += 4, out += 6) {
        out[0] = in[0];
        out[1] = out[4] = in[1];
        out[2] = out[5] = in[3];
        out[3] = in[2];
    }
    if (x < width) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[3];
    }
}

void YcbcrRowPlain(const std::uint8_t* p, int width, std::uint8_t* o) noexcept {
    int x = 0;
    for (; x + 1 < width; x += 2, p += 6, o += 6) {
        o[0] = Byte(Luma(p));
        o[1] = o[4] = Byte((BlueChroma(p) + BlueChroma(p + 3)) >> 1);
        o[2] = o[5] = Byte((RedChroma(p) + RedChroma(p + 3)) >> 1);
        o[3] = Byte(Luma(p + 3));
    }
    if (x < width) {
        o[0] = Byte(Luma(p));
        o[1] = Byte(BlueChroma(p));
        o[2] = Byte(RedChroma(p));
    }
}

namespace {

// The four pixels' weighted sums of B, G, R: `first` and `second` hold two pixels each as words
// B, G, R, and a fourth whose weight is 0. pmaddwd adds B and G, and R and that fourth, so the
// halves of each pixel are added afterwards.
__attribute__((target("sse2"))) inline __m128i WeightedSums(__m128i first, __m128i second, __m128i weights) noexcept {
    const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(first, weights));
    const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(second, weights));
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Each pair's chroma, (C0 + C1) >> 1, in both pixels' lanes.
__attribute__((target("sse2"))) inline __m128i PairChroma(__m128i sums) noexcept {
    const __m128i chroma = _mm_add_epi32(_mm_srai_epi32(sums, 15), _mm_set1_epi32(128));
    return _mm_srai_epi32(_mm_add_epi32(chroma, _mm_shuffle_epi32(chroma, _MM_SHUFFLE(2, 3, 0, 1))), 1);
}

}  // namespace

// Four pixels a step, exactly the plain code's arithmetic; the rest of the row goes the plain way.
// The system keeps a 32-bit thread's stack 4-byte aligned only, and vector spills want 16.
__attribute__((target("sse2"), force_align_arg_pointer)) void YcbcrRowSse2(const std::uint8_t* p, int width,
                                                                           std::uint8_t* o) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i yWeights = _mm_setr_epi16(kYb, kYg, kYr, 0, kYb, kYg, kYr, 0);
    const __m128i uWeights = _mm_setr_epi16(kUb, kUg, kUr, 0, kUb, kUg, kUr, 0);
    const __m128i vWeights = _mm_setr_epi16(kVb, kVg, kVr, 0, kVb, kVg, kVr, 0);
    const __m128i lowHalves = _mm_setr_epi32(-1, 0, -1, 0);
    const __m128i firstQuad = _mm_setr_epi32(-1, -1, 0, 0);
    int x = 0;
    for (; x + 4 <= width; x += 4, p += 12, o += 12) {
        // The 12 bytes of four pixels, one pixel in each 32-bit lane (its top byte the next pixel's).
        std::uint32_t last;
        std::memcpy(&last, p + 8, sizeof last);
        const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                 _mm_cvtsi32_si128(static_cast<int>(last)));
        const __m128i pixels =
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(bytes, _mm_srli_si128(bytes, 3)),
                               _mm_unpacklo_epi32(_mm_srli_si128(bytes, 6), _mm_srli_si128(bytes, 9)));
        const __m128i first = _mm_unpacklo_epi8(pixels, zero), second = _mm_unpackhi_epi8(pixels, zero);

        const __m128i y = _mm_srai_epi32(WeightedSums(first, second, yWeights), 15);
        const __m128i cb = PairChroma(WeightedSums(first, second, uWeights));
        const __m128i cr = PairChroma(WeightedSums(first, second, vWeights));
        // Y, Cb, Cr in the low three bytes of each lane, then the four lanes' three bytes end to end.
        const __m128i samples = _mm_or_si128(y, _mm_or_si128(_mm_slli_epi32(cb, 8), _mm_slli_epi32(cr, 16)));
        const __m128i sixes =
            _mm_or_si128(_mm_and_si128(samples, lowHalves), _mm_srli_epi64(_mm_andnot_si128(lowHalves, samples), 8));
        const __m128i twelve =
            _mm_or_si128(_mm_and_si128(sixes, firstQuad), _mm_srli_si128(_mm_andnot_si128(firstQuad, sixes), 2));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), twelve);
        const std::uint32_t rest = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(twelve, 8)));
        std::memcpy(o + 8, &rest, sizeof rest);
    }
    YcbcrRowPlain(p, width - x, o);
}

bool HasSse2() noexcept {
    return ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
}

void YcbcrRow(const std::uint8_t* bgr, int width, std::uint8_t* ycbcr) noexcept {
    static const bool sse2 = HasSse2();
    (sse2 ? YcbcrRowSse2 : YcbcrRowPlain)(bgr, width, ycbcr);
}

}  // namespace media
