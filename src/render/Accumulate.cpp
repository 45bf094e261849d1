#include "render/Accumulate.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLILVAN_ACCUMULATE_X86 1
#endif

namespace {

// Number of samples the mean divides by, as a shift, and the half that rounds it.
constexpr int sampleShift = 6;
constexpr unsigned roundingHalf = 1u << (sampleShift - 1);

// The scalar accumulation of the bytes from begin up to end, for the whole buffer or the
// tail the vector kernel leaves.
void accumulateRange(uint16_t* sums, const uint8_t* const* images, int count, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    uint16_t sum = sums[i];
    for (int image = 0; image < count; ++image) {
      sum = static_cast<uint16_t>(sum + images[image][i]);
    }
    sums[i] = sum;
  }
}

}  // namespace

void accumulateSamplesScalar(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes) {
  accumulateRange(sums, images, count, 0, bytes);
}

void averageSamplesScalar(uint8_t* image, const uint16_t* sums, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    image[i] = static_cast<uint8_t>(std::min((sums[i] + roundingHalf) >> sampleShift, 255u));
  }
}

#ifdef GLILVAN_ACCUMULATE_X86

// 32 bytes per step: the sums are loaded into four vectors of eight 16-bit lanes, two
// 16-byte loads of each image are widened and added to them in registers, and the sums are
// stored once. The buffers need no particular alignment.
static void accumulateSamplesSse2(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes) {
  constexpr size_t step = 32;
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + step <= bytes; i += step) {
    __m128i* out = reinterpret_cast<__m128i*>(sums + i);
    __m128i s0 = _mm_loadu_si128(out + 0);
    __m128i s1 = _mm_loadu_si128(out + 1);
    __m128i s2 = _mm_loadu_si128(out + 2);
    __m128i s3 = _mm_loadu_si128(out + 3);
    for (int image = 0; image < count; ++image) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(images[image] + i));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(images[image] + i + 16));
      s0 = _mm_add_epi16(s0, _mm_unpacklo_epi8(low, zero));
      s1 = _mm_add_epi16(s1, _mm_unpackhi_epi8(low, zero));
      s2 = _mm_add_epi16(s2, _mm_unpacklo_epi8(high, zero));
      s3 = _mm_add_epi16(s3, _mm_unpackhi_epi8(high, zero));
    }
    _mm_storeu_si128(out + 0, s0);
    _mm_storeu_si128(out + 1, s1);
    _mm_storeu_si128(out + 2, s2);
    _mm_storeu_si128(out + 3, s3);
  }
  accumulateRange(sums, images, count, i, bytes);
}

// The same pass with 256-bit vectors: each 16 image bytes are widened to sixteen 16-bit lanes
// straight from memory, which halves the instructions per byte. Only called where the
// processor has AVX2.
__attribute__((target("avx2"))) static void accumulateSamplesAvx2(uint16_t* sums, const uint8_t* const* images,
                                                                  int count, size_t bytes) {
  constexpr size_t step = 32;
  size_t i = 0;
  for (; i + step <= bytes; i += step) {
    __m256i* out = reinterpret_cast<__m256i*>(sums + i);
    __m256i low = _mm256_loadu_si256(out + 0);
    __m256i high = _mm256_loadu_si256(out + 1);
    for (int image = 0; image < count; ++image) {
      const uint8_t* bytesAt = images[image] + i;
      low = _mm256_add_epi16(low, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytesAt))));
      high =
          _mm256_add_epi16(high, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytesAt + 16))));
    }
    _mm256_storeu_si256(out + 0, low);
    _mm256_storeu_si256(out + 1, high);
  }
  accumulateRange(sums, images, count, i, bytes);
}

std::vector<AccumulateKernel> vectorAccumulateKernels() {
  std::vector<AccumulateKernel> kernels{accumulateSamplesSse2};
  if (__builtin_cpu_supports("avx2")) kernels.push_back(accumulateSamplesAvx2);
  return kernels;
}

void accumulateSamples(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes) {
  static const AccumulateKernel widest = vectorAccumulateKernels().back();
  widest(sums, images, count, bytes);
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

std::vector<AccumulateKernel> vectorAccumulateKernels() { return {}; }

void accumulateSamples(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes) {
  accumulateSamplesScalar(sums, images, count, bytes);
}

void averageSamples(uint8_t* image, const uint16_t* sums, size_t bytes) { averageSamplesScalar(image, sums, bytes); }

#endif
