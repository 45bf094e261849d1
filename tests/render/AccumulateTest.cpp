#include "render/Accumulate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Lengths around the 16- and 32-byte steps of the vector kernels, so that both the vector
// body and every length of scalar tail are exercised.
const size_t kernelLengths[] = {0, 1, 7, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 1027};

std::vector<uint8_t> patternImage(size_t bytes, unsigned seed) {
  std::vector<uint8_t> image(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    image[i] = static_cast<uint8_t>((i * 37 + seed) & 0xFF);
  }
  return image;
}

TEST(AverageSamples, RoundsHalfUpAndCapsAt255) {
  struct Case {
    uint16_t sum;
    uint8_t mean;
  };
  const Case cases[] = {{0, 0},         {31, 0},      {32, 1},      {95, 1},      {96, 2},
                        {64 * 200, 200}, {16319, 255}, {16320, 255}, {16352, 255}, {65535, 255}};
  for (const Case& c : cases) {
    // The same sum at every position of a buffer that has a vector body and a tail.
    const std::vector<uint16_t> sums(37, c.sum);
    std::vector<uint8_t> vectorResult(sums.size(), 0xAB);
    std::vector<uint8_t> scalarResult(sums.size(), 0xAB);
    averageSamples(vectorResult.data(), sums.data(), sums.size());
    averageSamplesScalar(scalarResult.data(), sums.data(), sums.size());
    for (size_t i = 0; i < sums.size(); ++i) {
      ASSERT_EQ(vectorResult[i], c.mean) << "sum " << c.sum << " at byte " << i;
      ASSERT_EQ(scalarResult[i], c.mean) << "sum " << c.sum << " at byte " << i;
    }
  }
}

TEST(AccumulateSample, SixtyFourEqualSamplesAverageBackToTheSample) {
  for (size_t bytes : kernelLengths) {
    const std::vector<uint8_t> image = patternImage(bytes, 11);
    std::vector<uint16_t> sums(bytes, 0);
    for (int sample = 0; sample < 64; ++sample) {
      accumulateSample(sums.data(), image.data(), bytes);
    }
    std::vector<uint8_t> mean(bytes, 0);
    averageSamples(mean.data(), sums.data(), bytes);
    EXPECT_EQ(mean, image) << bytes << " bytes";
  }
}

TEST(AccumulateSample, TouchesNothingPastTheEnd) {
  for (size_t bytes : kernelLengths) {
    const std::vector<uint8_t> image(bytes + 16, 200);
    std::vector<uint16_t> sums(bytes + 16, 7);
    accumulateSample(sums.data(), image.data(), bytes);
    std::vector<uint8_t> mean(bytes + 16, 0xAB);
    averageSamples(mean.data(), sums.data(), bytes);
    for (size_t i = 0; i < bytes; ++i) {
      ASSERT_EQ(sums[i], 207) << bytes << " bytes, byte " << i;
    }
    for (size_t i = bytes; i < bytes + 16; ++i) {
      ASSERT_EQ(sums[i], 7) << bytes << " bytes, byte " << i;
      ASSERT_EQ(mean[i], 0xAB) << bytes << " bytes, byte " << i;
    }
  }
}

// The vector kernels against the scalar ones on random data, lengths and misaligned starts,
// with sums over the whole 16-bit range (accumulation wraps, averaging caps).
TEST(AccumulateSample, VectorAndScalarKernelsAgreeOnRandomData) {
  std::mt19937 random(20240607u);
  std::uniform_int_distribution<int> byteValue(0, 255);
  std::uniform_int_distribution<int> sumValue(0, 65535);
  std::uniform_int_distribution<size_t> length(0, 3000);
  std::uniform_int_distribution<size_t> misalignment(0, 15);
  for (int round = 0; round < 200; ++round) {
    const size_t bytes = length(random);
    const size_t start = misalignment(random);
    std::vector<uint8_t> image(start + bytes);
    std::vector<uint16_t> initialSums(start + bytes);
    for (size_t i = 0; i < image.size(); ++i) {
      image[i] = static_cast<uint8_t>(byteValue(random));
      initialSums[i] = static_cast<uint16_t>(sumValue(random));
    }

    std::vector<uint16_t> vectorSums = initialSums;
    std::vector<uint16_t> scalarSums = initialSums;
    accumulateSample(vectorSums.data() + start, image.data() + start, bytes);
    accumulateSampleScalar(scalarSums.data() + start, image.data() + start, bytes);
    ASSERT_EQ(vectorSums, scalarSums) << bytes << " bytes from offset " << start;

    std::vector<uint8_t> vectorMean(start + bytes, 0);
    std::vector<uint8_t> scalarMean(start + bytes, 0);
    averageSamples(vectorMean.data() + start, initialSums.data() + start, bytes);
    averageSamplesScalar(scalarMean.data() + start, initialSums.data() + start, bytes);
    ASSERT_EQ(vectorMean, scalarMean) << bytes << " bytes from offset " << start;
  }
}

TEST(AccumulateSample, ScalarFormAddsEachByteToItsOwnSum) {
  const std::vector<uint8_t> image = {0, 1, 255, 128, 7};
  std::vector<uint16_t> sums = {0, 65535, 100, 16192, 1};
  accumulateSampleScalar(sums.data(), image.data(), image.size());
  EXPECT_EQ(sums, (std::vector<uint16_t>{0, 0, 355, 16320, 8}));
}

}  // namespace
