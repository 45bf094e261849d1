#include "render/Accumulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Lengths around the 16- and 32-byte steps of the vector kernels, so that both the vector
// body and every length of scalar tail are exercised.
const size_t kernelLengths[] = {0, 1, 7, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 1027};
// The largest number of images the tests add in one pass: beyond the render's batch.
constexpr int maxImages = 8;

using Images = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> patternImage(size_t bytes, unsigned seed) {
  std::vector<uint8_t> image(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    image[i] = static_cast<uint8_t>((i * 37 + seed) & 0xFF);
  }
  return image;
}

// The first count images, each from its own byte offset on.
std::vector<const uint8_t*> imagePointers(const Images& images, int count, const std::vector<size_t>& offsets) {
  std::vector<const uint8_t*> pointers;
  for (int k = 0; k < count; ++k) pointers.push_back(images[k].data() + offsets[k]);
  return pointers;
}

TEST(AverageSamples, RoundsHalfUpAndCapsAt255) {
  struct Case {
    uint16_t sum;
    uint8_t mean;
  };
  const Case cases[] = {{0, 0},          {31, 0},      {32, 1},      {95, 1},      {96, 2},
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

// 64 samples added in passes of every batch size, the last pass taking what is left.
TEST(AccumulateSamples, SixtyFourEqualSamplesAverageBackToTheSample) {
  for (int batch = 1; batch <= maxImages; ++batch) {
    for (size_t bytes : kernelLengths) {
      const std::vector<uint8_t> image = patternImage(bytes, 11);
      const std::vector<const uint8_t*> pointers(batch, image.data());
      std::vector<uint16_t> sums(bytes, 0);
      for (int added = 0; added < 64; added += batch) {
        accumulateSamples(sums.data(), pointers.data(), std::min(batch, 64 - added), bytes);
      }
      std::vector<uint8_t> mean(bytes, 0);
      averageSamples(mean.data(), sums.data(), bytes);
      EXPECT_EQ(mean, image) << bytes << " bytes in passes of " << batch;
    }
  }
}

TEST(AccumulateSamples, TouchesNothingPastTheEnd) {
  for (int count = 0; count <= maxImages; ++count) {
    for (size_t bytes : kernelLengths) {
      const Images images(count, std::vector<uint8_t>(bytes + 16, 200));
      const std::vector<const uint8_t*> pointers = imagePointers(images, count, std::vector<size_t>(count, 0));
      std::vector<uint16_t> sums(bytes + 16, 7);
      accumulateSamples(sums.data(), pointers.data(), count, bytes);
      std::vector<uint8_t> mean(bytes + 16, 0xAB);
      averageSamples(mean.data(), sums.data(), bytes);
      for (size_t i = 0; i < bytes; ++i) {
        ASSERT_EQ(sums[i], 7 + 200 * count) << count << " images of " << bytes << " bytes, byte " << i;
      }
      for (size_t i = bytes; i < bytes + 16; ++i) {
        ASSERT_EQ(sums[i], 7) << count << " images of " << bytes << " bytes, byte " << i;
        ASSERT_EQ(mean[i], 0xAB) << count << " images of " << bytes << " bytes, byte " << i;
      }
    }
  }
}

// Every batch size, on random data, on the lengths around the vector steps and random ones,
// with the sums and each image starting at its own misalignment, and sums over the whole
// 16-bit range (accumulation wraps, averaging caps): the vector and scalar kernels agree,
// and a pass over a batch gives what adding its images one pass each gives.
TEST(AccumulateSamples, VectorAndScalarKernelsAgreeOnRandomData) {
  std::mt19937 random(20240607u);
  std::uniform_int_distribution<int> byteValue(0, 255);
  std::uniform_int_distribution<int> sumValue(0, 65535);
  std::uniform_int_distribution<size_t> randomLength(0, 3000);
  std::uniform_int_distribution<size_t> misalignment(0, 15);
  std::vector<size_t> lengths(std::begin(kernelLengths), std::end(kernelLengths));
  for (int round = 0; round < 20; ++round) lengths.push_back(randomLength(random));

  // Every vector form this processor runs, the one in use, and the plain form.
  std::vector<AccumulateKernel> kernels = vectorAccumulateKernels();
  kernels.push_back(accumulateSamples);
  kernels.push_back(accumulateSamplesScalar);

  for (int count = 0; count <= maxImages; ++count) {
    for (size_t bytes : lengths) {
      const size_t sumsStart = misalignment(random);
      std::vector<size_t> imageStarts(count);
      Images images(count);
      for (int k = 0; k < count; ++k) {
        imageStarts[k] = misalignment(random);
        images[k].resize(imageStarts[k] + bytes);
        for (uint8_t& value : images[k]) value = static_cast<uint8_t>(byteValue(random));
      }
      std::vector<uint16_t> initialSums(sumsStart + bytes);
      for (uint16_t& sum : initialSums) sum = static_cast<uint16_t>(sumValue(random));
      const std::vector<const uint8_t*> pointers = imagePointers(images, count, imageStarts);
      SCOPED_TRACE(testing::Message() << count << " images of " << bytes << " bytes, sums from offset " << sumsStart);

      std::vector<uint16_t> oneAtATime = initialSums;
      for (int k = 0; k < count; ++k) {
        accumulateSamplesScalar(oneAtATime.data() + sumsStart, &pointers[k], 1, bytes);
      }
      for (AccumulateKernel kernel : kernels) {
        std::vector<uint16_t> kernelSums = initialSums;
        kernel(kernelSums.data() + sumsStart, pointers.data(), count, bytes);
        ASSERT_EQ(kernelSums, oneAtATime) << "kernel " << (&kernel - kernels.data());
      }

      std::vector<uint8_t> vectorMean(sumsStart + bytes, 0);
      std::vector<uint8_t> scalarMean(sumsStart + bytes, 0);
      averageSamples(vectorMean.data() + sumsStart, initialSums.data() + sumsStart, bytes);
      averageSamplesScalar(scalarMean.data() + sumsStart, initialSums.data() + sumsStart, bytes);
      ASSERT_EQ(vectorMean, scalarMean);
    }
  }
}

TEST(AccumulateSamples, ScalarFormAddsEachByteOfEveryImageToItsOwnSum) {
  const std::vector<uint8_t> first = {0, 1, 255, 128, 7};
  const std::vector<uint8_t> second = {0, 255, 1, 64, 255};
  const uint8_t* const images[] = {first.data(), second.data()};
  std::vector<uint16_t> sums = {0, 65535, 100, 16128, 1};
  accumulateSamplesScalar(sums.data(), images, 2, sums.size());
  EXPECT_EQ(sums, (std::vector<uint16_t>{0, 255, 356, 16320, 263}));
}

}  // namespace
