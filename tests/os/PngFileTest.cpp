/*
 * Checks PNG encoding and file writing by decoding the results again, and checks what a failed
 * write leaves behind. Each test works in its own temporary directory, which is deleted
 * afterwards. Listing that directory shows whether a write left an extra file beside its target. A
 * refused write must return false, fill the error string and leave an existing target as it was.
 */
#include "os/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-png-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in the string itself, so the pattern must be
    // writable and is copied to directory only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override { fs::remove_all(directory); }

  // The listing order is unspecified, so compare the result directly only where at most one entry
  // is expected.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path directory;
};

// Three by two pixels, every channel different, alpha included.
std::vector<uint8_t> samplePixels() {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 6; ++i) {
    // Pixel 1 is 10, 254, 41, 50. The largest value from i * 50 is 250, so nothing wraps in a
    // byte.
    pixels.insert(pixels.end(), {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(255 - i),
                                 static_cast<uint8_t>(40 + i), static_cast<uint8_t>(i * 50)});
  }
  return pixels;
}

TEST_F(PngFile, RoundTripKeepsSizeAndPixelsTopRowFirst) {
  const fs::path path = directory / "shot.png";
  const std::vector<uint8_t> pixels = samplePixels();
  std::string error;
  ASSERT_TRUE(os::writePng(path.string(), 3, 2, pixels.data(), error)) << error;
  const DecodedPng decoded = readPngFile(path);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_EQ(decoded.rgba, pixels);
  // The finished image must be the only entry, so a temporary file left after success fails here
  // too.
  EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, PackedRgbAndSixteenBitGreyKeepEverySample) {
  const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 250, 251, 252};
  // Big-endian 16-bit samples: 0, 1, 0x1234, 65535, 0x8000, 0x00ff.
  const std::vector<uint8_t> grey = {0, 0, 0, 1, 0x12, 0x34, 0xff, 0xff, 0x80, 0x00, 0x00, 0xff};
  for (const os::PngEffort effort : {os::PngEffort::Default, os::PngEffort::Fast}) {
    std::string png;
    std::string error;
    ASSERT_TRUE(os::encodePngPixels(3, 2, os::PngPixels::Rgb8, rgb.data(), png, error, effort)) << error;
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // the next line reads them.
    std::ofstream(directory / "rgb.png", std::ios::binary) << png;
    const DecodedPng decoded = readPngFile(directory / "rgb.png");
    ASSERT_TRUE(decoded.ok);
    // Decoded pixels take four bytes and the source three: pixel 2 is compared from offset 8 with
    // offset 6. Alpha, absent from the source, must come back opaque.
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(std::vector<uint8_t>(decoded.rgba.begin() + i * 4, decoded.rgba.begin() + i * 4 + 3),
                std::vector<uint8_t>(rgb.begin() + i * 3, rgb.begin() + i * 3 + 3));
      EXPECT_EQ(decoded.rgba[i * 4 + 3], 255);
    }
    ASSERT_TRUE(os::encodePngPixels(3, 2, os::PngPixels::Grey16, grey.data(), png, error, effort)) << error;
    std::ofstream(directory / "grey.png", std::ios::binary) << png;
    // Read back as linear 16-bit grey, which a file without a gamma chunk is taken to be.
    png_image image{};
    // libpng checks the version before it reads, and the read fills in format, so the wanted
    // output format can be set only afterwards.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (directory / "grey.png").c_str()), 0);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_LINEAR, PNG_FORMAT_FLAG_LINEAR);
    image.format = PNG_FORMAT_LINEAR_Y;
    std::vector<uint16_t> samples(6);
    // The zero stride means tightly packed rows, here three samples each.
    ASSERT_NE(png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr), 0);
    // Samples arrive as native integers, so the bytes 0x12 0x34 must give 0x1234. Swapped bytes
    // would give 0x3412.
    EXPECT_EQ(samples, (std::vector<uint16_t>{0, 1, 0x1234, 65535, 0x8000, 0x00ff}));
  }
}

TEST_F(PngFile, ReplacesAnOlderFileWhole) {
  const fs::path path = directory / "shot.png";
  // The old content is no PNG and far longer than six pixels need, so decoding succeeds only if
  // the new image starts the file.
  std::ofstream(path) << std::string(10000, 'x');
  const std::vector<uint8_t> pixels = samplePixels();
  std::string error;
  ASSERT_TRUE(os::writePng(path.string(), 3, 2, pixels.data(), error)) << error;
  EXPECT_EQ(readPngFile(path).rgba, pixels);
}

TEST_F(PngFile, MissingDirectoryIsAMessage) {
  const fs::path path = directory / "no such folder" / "shot.png";
  const std::vector<uint8_t> pixels = samplePixels();
  std::string error;
  EXPECT_FALSE(os::writePng(path.string(), 3, 2, pixels.data(), error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_TRUE(entries().empty());
}

TEST_F(PngFile, FailedReplacementLeavesTheTargetAndNoTemporaryFile) {
  // A directory in the way cannot be replaced by the finished file.
  const fs::path path = directory / "shot.png";
  fs::create_directory(path);
  const std::vector<uint8_t> pixels = samplePixels();
  std::string error;
  EXPECT_FALSE(os::writePng(path.string(), 3, 2, pixels.data(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
}


TEST_F(PngFile, WriteFailureKeepsTheOldFileAndNoTemporaryFile) {
  const fs::path path = directory / "shot.png";
  const std::string oldContents = "the previous screenshot";
  std::ofstream(path) << oldContents;
  // Noise does not compress, so the file is far larger than the limit.
  std::vector<uint8_t> noise(256 * 256 * 4);
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  std::string error;
  bool written = true;
  {
    // The 262144 bytes of noise meet a limit of 4096. The block ends the limit object's life
    // before the checks below run.
    FileSizeLimit limit(4096);
    written = os::writePng(path.string(), 256, 256, noise.data(), error);
  }
  EXPECT_FALSE(written);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  std::stringstream contents;
  contents << std::ifstream(path).rdbuf();
  // The old text must survive in full, so the failed write may not have truncated or partly
  // overwritten the target.
  EXPECT_EQ(contents.str(), oldContents);
  EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, NoPixelsIsAMessage) {
  const fs::path path = directory / "shot.png";
  std::string error;
  // A width of zero is refused although the pixel pointer is valid; the temporary vector lives
  // until the call returns.
  EXPECT_FALSE(os::writePng(path.string(), 0, 2, samplePixels().data(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(entries().empty());
}

}  // namespace
