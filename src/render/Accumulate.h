#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Per-byte 16-bit accumulation of read-back images and the rounded mean of 64 of them.
// The main kernels use SSE2 on x86 (AVX2 for the accumulation where the processor has it)
// and fall back to the scalar ones elsewhere; every form gives identical results.

// sums[i] += images[0][i] + … + images[count - 1][i] for every i below bytes, as 16-bit
// unsigned (wrapping) addition; the sums are read and written once for all the images.
void accumulateSamples(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes);
// image[i] = (sums[i] + 32) >> 6, the mean of 64 samples rounded half up, capped at 255.
void averageSamples(uint8_t* image, const uint16_t* sums, size_t bytes);

// A form of accumulateSamples.
using AccumulateKernel = void (*)(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes);
// The vector forms of accumulateSamples this processor can run, narrowest first (SSE2, then
// AVX2 where present; none off x86); accumulateSamples uses the last one.
std::vector<AccumulateKernel> vectorAccumulateKernels();

// The plain one-element-at-a-time form of accumulateSamples.
void accumulateSamplesScalar(uint16_t* sums, const uint8_t* const* images, int count, size_t bytes);
// The plain one-element-at-a-time form of averageSamples.
void averageSamplesScalar(uint8_t* image, const uint16_t* sums, size_t bytes);
