#pragma once

#include <QRgb>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalupa {

// x × a / 255 on each byte of a pixel, rounded as Qt's painter rounds it.
inline quint32 ByteMultiply(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// An opaque colour laid over a pixel at a grey glyph's coverage of it.
inline void Blend(quint32& pixel, quint32 color, quint32 coverage) {
    if (coverage == 255) {
        pixel = color;
        return;
    }
    const quint32 ink = ByteMultiply(color, coverage);
    pixel = ink + ByteMultiply(pixel, qAlpha(~ink));
}

// Blend over a run of pixels, each at its own coverage; the colour is opaque.
// Four pixels at a time where the processor has SSE2 (every x86-64 one): the
// same sums on each byte, in 16-bit lanes, where no sum overflows (255 × 255
// plus its rounding stays under 65536, and the colour's and the pixel's
// shares add up to at most 255), so the pixels come out as Blend's.
inline void BlendRun(quint32* pixels, const std::uint8_t* coverage, int count, quint32 color) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i ink = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    const auto multiply = [half](__m128i x, __m128i a) {
        const __m128i t = _mm_mullo_epi16(x, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, coverage + i, sizeof four);
        if (four == 0) continue;
        // Each pixel's coverage in each of its four bytes.
        __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        const __m128i aLow = _mm_unpacklo_epi8(a, zero);
        const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
        auto* target = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i fourPixels = _mm_loadu_si128(target);
        const __m128i low = _mm_add_epi16(multiply(ink, aLow),
                                          multiply(_mm_unpacklo_epi8(fourPixels, zero), _mm_sub_epi16(full, aLow)));
        const __m128i high = _mm_add_epi16(
            multiply(ink, aHigh), multiply(_mm_unpackhi_epi8(fourPixels, zero), _mm_sub_epi16(full, aHigh)));
        _mm_storeu_si128(target, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i)
        if (coverage[i] != 0) Blend(pixels[i], color, coverage[i]);
}

// Copies a short run of pixels, as a tick copies a glyph's row: from four to
// sixteen pixels as two or four groups of four, the last ones overlapping
// the first (each writes what the other does), with no call into the
// library's copy; longer runs go to it.
inline void CopyRun(quint32* to, const quint32* from, int count) {
    if (count < 4) {
        for (int i = 0; i < count; ++i) to[i] = from[i];
        return;
    }
    if (count > 16) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(quint32));
        return;
    }
    constexpr std::size_t kGroup = 4 * sizeof(quint32);
    quint32 first[4], last[4];
    std::memcpy(first, from, kGroup);
    std::memcpy(last, from + count - 4, kGroup);
    if (count > 8) {
        quint32 second[4], third[4];
        std::memcpy(second, from + 4, kGroup);
        std::memcpy(third, from + count - 8, kGroup);
        std::memcpy(to + 4, second, kGroup);
        std::memcpy(to + count - 8, third, kGroup);
    }
    std::memcpy(to, first, kGroup);
    std::memcpy(to + count - 4, last, kGroup);
}

}  // namespace kalupa
