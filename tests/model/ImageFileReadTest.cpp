/*
 * Checks readImageFile() against pictures made in memory, so no sample files are needed. A 6 by 4
 * gradient is encoded as PNG or JPEG, written to a temporary directory, read back and compared
 * byte by byte. The damaged variants start from the same encoded bytes and are cut short or given
 * a false size in the header. For those the reader must return the expected result, name the path
 * in its message and leave the caller's image untouched.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/ImageFileRead.h"
#include "os/PngFile.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory of its own, removed with everything in it at the end.
struct Directory {
  fs::path path;
  Directory() {
    // mkdtemp() replaces the six X characters in place, so it needs a writable string, and that
    // string then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "glilvan-image-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Directory() {
    std::error_code ignored;
    // The overload with an error code reports file system errors without throwing, as an exception
    // leaving a destructor would end the whole test program.
    fs::remove_all(path, ignored);
  }
  std::string write(const std::string& file, const std::string& bytes) const {
    const std::string full = (path / file).string();
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
};

// A 6 by 4 picture: red growing across, green growing down, half transparent in its last row.
std::vector<uint8_t> gradient() {
  std::vector<uint8_t> rgba;
  // Gives 6 * 4 * 4 = 96 bytes. The largest red is 5 * 40 = 200 and the largest green 3 * 60 =
  // 180, so the casts to a byte lose nothing.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x)
      rgba.insert(rgba.end(), {uint8_t(x * 40), uint8_t(y * 60), 200, uint8_t(y == 3 ? 128 : 255)});
  }
  return rgba;
}

std::string pngBytes() {
  std::string png;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
  // in void functions only.
  EXPECT_TRUE(os::encodePng(6, 4, gradient().data(), png, error)) << error;
  return png;
}

std::string jpegBytes() {
  std::string jpeg;
  // The encoder delivers its output in pieces, so each call appends. It takes a plain function
  // pointer, which rules out a capturing lambda; the string travels through the context pointer
  // instead.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  EXPECT_NE(stbi_write_jpg_to_func(append, &jpeg, 6, 4, 4, gradient().data(), 100), 0);
  return jpeg;
}

// The PNG with its header's size changed (the decoder checks no chunk sums).
std::string pngSized(uint32_t width, uint32_t height) {
  std::string png = pngBytes();
  // The width starts at byte 16, after the 8 byte signature and the length and type of the first
  // chunk, with the height right behind it. Both are big-endian: 20000 is 0x4E20 and is stored as
  // 00 00 4E 20.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return png;
}

// The JPEG with its frame header's size changed.
std::string jpegSized(uint16_t width, uint16_t height) {
  std::string jpeg = jpegBytes();
  // After the two marker bytes come a 2 byte length and a 1 byte precision, so the height is at +5
  // and the width at +7, high byte first.
  const size_t frame = jpeg.find("\xff\xc0");
  EXPECT_NE(frame, std::string::npos);
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width);
  return jpeg;
}

// The JPEG with bytes after its end (as some cameras append) and a thumbnail in an APP1 segment
// that holds a whole small JPEG of its own, scan and end marker included.
std::string jpegWithThumbnailAndTrailer() {
  const std::string jpeg = jpegBytes();
  const std::string thumbnail = jpeg;
  // A segment's length field counts its own two bytes but not the marker. It has 16 bits, so the
  // thumbnail must stay below 64 KiB.
  const size_t length = thumbnail.size() + 2;
  const std::string segment =
      std::string("\xff\xe1") + static_cast<char>(length >> 8) + static_cast<char>(length) + thumbnail;
  // The first two bytes are the start-of-image marker, which must stay in front of the inserted
  // segment.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2) + "trailer";
}

TEST(ImageFileRead, DecodesPngAndJpegToRgbaTopRowFirst) {
  Directory directory;
  for (const char* kind : {"png", "jpg", "jpeg with thumbnail and trailer"}) {
    SCOPED_TRACE(kind);
    const std::string name = kind;
    const std::string bytes = name == "png" ? pngBytes() : name == "jpg" ? jpegBytes() : jpegWithThumbnailAndTrailer();
    // The name has no extension, so the reader has to recognise the format from the content.
    const std::string path = directory.write("picture", bytes);
    RgbaImage image;
    std::string error;
    ASSERT_EQ(readImageFile(path, image, error), FileReadResult::Read) << error;
    ASSERT_TRUE(image.whole());
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    const std::vector<uint8_t> expected = gradient();
    // PNG is exact; JPEG is lossy and has no alpha, so it is close in colour and opaque.
    const int tolerance = kind[0] == 'p' ? 0 : 24;
    for (size_t i = 0; i < expected.size(); ++i) {
      // Every fourth byte is alpha. The JPEG must give 255 there, even in the last row where the
      // gradient holds 128.
      const int want = i % 4 == 3 && kind[0] == 'j' ? 255 : expected[i];
      EXPECT_NEAR(image.rgba[i], want, tolerance) << "byte " << i;
    }
  }
}

struct BadImage {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A function rather than a ready path, because the directory exists only once the test runs.
  std::function<std::string(const Directory&)> make;  // the path to read
  FileReadResult result;
  const char* says;
};

class ImageFileReadRefuses : public testing::TestWithParam<BadImage> {};

TEST_P(ImageFileReadRefuses, WithAClearMessageAndTheImageAsItWas) {
  Directory directory;
  const BadImage& bad = GetParam();
  const std::string path = bad.make(directory);
  RgbaImage image;
  // A recognisable 1 by 1 image, so that a reader which clears or resizes its output before
  // failing is caught.
  image.width = 1;
  image.height = 1;
  image.rgba = {1, 2, 3, 4};
  std::string error;
  EXPECT_EQ(readImageFile(path, image, error), bad.result);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(bad.says), std::string::npos) << error;
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// The false sizes separate the checks. 20000 by 4 is just 80,000 pixels, so it must fail on its
// width, while 10000 by 10000 is 100 million and exceeds the pixel limit. 600 by 400 is within
// both limits and reaches the decoder, which then runs out of pixel data.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFileReadRefuses,
    testing::Values(
        BadImage{"missing", [](const Directory& d) { return (d.path / "none.png").string(); }, FileReadResult::Missing,
                 ""},
        BadImage{"directory", [](const Directory& d) { return d.path.string(); }, FileReadResult::Refused,
                 "not a regular file"},
        BadImage{"fifo",
                 [](const Directory& d) {
                   const std::string fifo = (d.path / "pipe.png").string();
                   // Opening a pipe for reading normally waits for a writer, and there is none
                   // here, so a reader that simply opened the path would hang the test.
                   EXPECT_EQ(mkfifo(fifo.c_str(), 0644), 0);
                   return fifo;
                 },
                 FileReadResult::Refused, "not a regular file"},
        BadImage{"text", [](const Directory& d) { return d.write("notes.png", "just some words\n"); },
                 FileReadResult::Refused, "not a PNG or JPEG image"},
        BadImage{"empty", [](const Directory& d) { return d.write("empty.jpg", ""); }, FileReadResult::Refused,
                 "not a PNG or JPEG image"},
        BadImage{"bitmap", [](const Directory& d) { return d.write("old.bmp", "BM" + std::string(60, '\0')); },
                 FileReadResult::Refused, "not a PNG or JPEG image"},
        BadImage{"png_signature_only", [](const Directory& d) { return d.write("cut.png", pngBytes().substr(0, 8)); },
                 FileReadResult::Refused, "cannot be decoded"},
        BadImage{"png_cut_in_its_pixels",
                 [](const Directory& d) {
                   const std::string png = pngBytes();
                   // Removes the 12 bytes of the closing IEND chunk and 8 bytes of the chunk
                   // before it.
                   return d.write("cut.png", png.substr(0, png.size() - 20));
                 },
                 FileReadResult::Refused, "cannot be decoded"},
        BadImage{"jpeg_cut_in_its_pixels",
                 [](const Directory& d) {
                   const std::string jpeg = jpegBytes();
                   return d.write("cut.jpg", jpeg.substr(0, jpeg.size() - 30));
                 },
                 FileReadResult::Refused, "cut short"},
        BadImage{"jpeg_with_a_whole_thumbnail_cut_in_its_pixels",
                 [](const Directory& d) {
                   const std::string jpeg = jpegWithThumbnailAndTrailer();
                   // The 40 bytes are the 7 of the trailer, the 2 of the end marker and 31 of the
                   // scan. The thumbnail still has its own end marker, so finding one somewhere in
                   // the file does not prove that the picture is complete.
                   return d.write("cut.jpg", jpeg.substr(0, jpeg.size() - 40));
                 },
                 FileReadResult::Refused, "cut short"},
        BadImage{"png_too_wide", [](const Directory& d) { return d.write("wide.png", pngSized(20000, 4)); },
                 FileReadResult::Refused, "20000 by 4 pixels"},
        BadImage{"png_too_many_pixels", [](const Directory& d) { return d.write("big.png", pngSized(10000, 10000)); },
                 FileReadResult::Refused, "10000 by 10000 pixels, more than the 64 million"},
        BadImage{"jpeg_too_many_pixels", [](const Directory& d) { return d.write("big.jpg", jpegSized(60000, 60000)); },
                 FileReadResult::Refused, "60000 by 60000 pixels"},
        BadImage{"png_header_larger_than_its_pixels",
                 [](const Directory& d) { return d.write("liar.png", pngSized(600, 400)); }, FileReadResult::Refused,
                 "cannot be decoded"}),
    [](const testing::TestParamInfo<BadImage>& row) { return std::string(row.param.name); });

}  // namespace
