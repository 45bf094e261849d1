// The run coder's streams decode, through zlib itself (which checks their Adler-32 sums), to
// exactly the bytes given, whatever the runs' lengths (around the longest copy and the
// shortest, and long ones summed at once), however the input is cut into pieces, and for bytes
// with no runs at all.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "os/RunDeflate.h"

namespace {

std::vector<uint8_t> inflated(const std::string& stream, size_t size) {
  std::vector<uint8_t> bytes(size + 16);
  uLongf length = static_cast<uLongf>(bytes.size());
  const int result = uncompress(bytes.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                                static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK);
  bytes.resize(result == Z_OK ? length : 0);
  return bytes;
}

// The stream of input handed over in pieces of at most piece bytes.
std::string deflated(const std::vector<uint8_t>& input, size_t piece) {
  std::string out;
  os::RunDeflate stream;
  beginRunDeflate(stream, out);
  for (size_t at = 0; at < input.size(); at += piece) {
    addToRunDeflate(stream, input.data() + at, std::min(piece, input.size() - at));
  }
  endRunDeflate(stream);
  return out;
}

std::vector<uint8_t> runs(const std::vector<std::pair<uint8_t, size_t>>& parts) {
  std::vector<uint8_t> bytes;
  for (const auto& [value, count] : parts) bytes.insert(bytes.end(), count, value);
  return bytes;
}

TEST(RunDeflate, EveryStreamInflatesToItsInput) {
  std::mt19937 random(7);
  // More bytes without a run than the checksum's sums are left unreduced for.
  std::vector<uint8_t> noise(70000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  // Rows of a picture: a filter byte, then a background with a figure across it.
  std::vector<uint8_t> picture;
  for (int row = 0; row < 40; ++row) {
    picture.push_back(0);
    for (int x = 0; x < 300; ++x) {
      const bool figure = x > 100 + row && x < 180 + row;
      picture.insert(picture.end(), {static_cast<uint8_t>(figure ? x : 128), static_cast<uint8_t>(figure ? 40 : 128),
                                     static_cast<uint8_t>(figure ? 200 : 128)});
    }
  }
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {42},
      runs({{1, 2}}),
      runs({{1, 3}}),
      runs({{9, 4}, {3, 1}, {9, 3}}),
      runs({{0, 258}}),
      runs({{0, 259}}),
      runs({{0, 260}}),
      runs({{0, 261}}),
      runs({{0, 262}}),
      runs({{5, 516}, {6, 517}, {7, 518}}),
      runs({{0, 100000}, {255, 1}, {0, 3}}),
      noise,
      picture,
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    for (size_t piece : {size_t{1}, size_t{7}, size_t{259}, size_t{1} << 20}) {
      SCOPED_TRACE("input " + std::to_string(i) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(inflated(deflated(inputs[i], piece), inputs[i].size()), inputs[i]);
    }
  }
}

TEST(RunDeflate, RunsTakeAFewBytesAndOtherBytesAtMostNineBitsEach) {
  EXPECT_LT(deflated(runs({{0, 1u << 20}}), 4096).size(), 8000u);
  std::mt19937 random(11);
  std::vector<uint8_t> noise(1u << 16);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  EXPECT_LE(deflated(noise, 4096).size(), noise.size() * 9 / 8 + 16);
}

}  // namespace
