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

namespace {

namespace fs = std::filesystem;

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-png-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override { fs::remove_all(directory); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path directory;
};

struct Decoded {
  bool ok = false;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

Decoded readPng(const fs::path& path) {
  Decoded decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return decoded;
  image.format = PNG_FORMAT_RGBA;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) != 0;
  decoded.width = image.width;
  decoded.height = image.height;
  return decoded;
}

// Three by two pixels, every channel different, alpha included.
std::vector<uint8_t> samplePixels() {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 6; ++i) {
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
  const Decoded decoded = readPng(path);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 3u);
  EXPECT_EQ(decoded.height, 2u);
  EXPECT_EQ(decoded.rgba, pixels);
  EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, ReplacesAnOlderFileWhole) {
  const fs::path path = directory / "shot.png";
  std::ofstream(path) << std::string(10000, 'x');
  const std::vector<uint8_t> pixels = samplePixels();
  std::string error;
  ASSERT_TRUE(os::writePng(path.string(), 3, 2, pixels.data(), error)) << error;
  EXPECT_EQ(readPng(path).rgba, pixels);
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
  std::mt19937 random(7);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  std::string error;
  bool written = true;
  {
    FileSizeLimit limit(4096);
    written = os::writePng(path.string(), 256, 256, noise.data(), error);
  }
  EXPECT_FALSE(written);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  std::stringstream contents;
  contents << std::ifstream(path).rdbuf();
  EXPECT_EQ(contents.str(), oldContents);
  EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, NoPixelsIsAMessage) {
  const fs::path path = directory / "shot.png";
  std::string error;
  EXPECT_FALSE(os::writePng(path.string(), 0, 2, samplePixels().data(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(entries().empty());
}

}  // namespace
