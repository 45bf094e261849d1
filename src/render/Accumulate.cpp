#include "render/Accumulate.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GLILVAN_ACCUMULATE_SSE2 1
#endif

namespace {

// Number of samples the mean divides by, as a shift, and the half that rounds it.
constexpr int sampleShift = 6;
constexpr unsigned roundingHalf = 1u << (sampleShift - 1);

}  // namespace

void accumulateSampleScalar(uint16_t* sums, const uint8_t* image, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    sums[i] = static_cast<uint16_t>(sums[i] + image[i]);
  }
}

void averageSamplesScalar(uint8_t* image, const uint16_t* sums, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    image[i] = static_cast<uint8_t>(std::min((sums[i] + roundingHalf) >> sampleShift, 255u));
  }
}

#ifdef GLILVAN_ACCUMULATE_SSE2

// 32 bytes per step: two 16-byte loads of the image widened to four vectors of eight 16-bit
// lanes and added to the sums. The buffers need no particular alignment.
void accumulateSample(uint16_t* sums, const uint8_t* image, size_t bytes) {
  constexpr size_t step = 32;
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + step <= bytes; i += step) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + i + 16));
    __m128i* out = reinterpret_cast<__m128i*>(sums + i);
    const __m128i s0 = _mm_add_epi16(_mm_loadu_si128(out + 0), _mm_unpacklo_epi8(low, zero));
    const __m128i s1 = _mm_add_epi16(_mm_loadu_si128(out + 1), _mm_unpackhi_epi8(low, zero));
    const __m128i s2 = _mm_add_epi16(_mm_loadu_si128(out + 2), _mm_unpacklo_epi8(high, zero));
    const __m128i s3 = _mm_add_epi16(_mm_loadu_si128(out + 3), _mm_unpackhi_epi8(high, zero));
    _mm_storeu_si128(out + 0, s0);
    _mm_storeu_si128(out + 1, s1);
    _mm_storeu_si128(out + 2, s2);
    _mm_storeu_si128(out + 3, s3);
  }
  accumulateSampleScalar(sums + i, image + i, bytes - i);
}

// 16 bytes per step: saturating add of the half, shift, and pack with unsigned saturation,
// which caps the result at 255 as the scalar form does.
void averageSamples(uint8_t* image, const uint16_t* sums, size_t bytes) {
  constexpr size_t step = 16;
  const __m128i half = _mm_set1_epi16(static_cast<short>(roundingHalf));
  size_t i = 0;
  for (; i + step <= bytes; i += step) {
    const __m128i* in = reinterpret_cast<const __m128i*>(sums + i);
    const __m128i low = _mm_srli_epi16(_mm_adds_epu16(_mm_loadu_si128(in + 0), half), sampleShift);
    const __m128i high = _mm_srli_epi16(_mm_adds_epu16(_mm_loadu_si128(in + 1), half), sampleShift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image + i), _mm_packus_epi16(low, high));
  }
  averageSamplesScalar(image + i, sums + i, bytes - i);
}

#else

void accumulateSample(uint16_t* sums, const uint8_t* image, size_t bytes) {
  accumulateSampleScalar(sums, image, bytes);
}

void averageSamples(uint8_t* image, const uint16_t* sums, size_t bytes) {
  averageSamplesScalar(image, sums, bytes);
}

#endif
