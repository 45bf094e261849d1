#include "model/ImageFileRead.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool startsWith(const std::vector<uint8_t>& bytes, const uint8_t* signature, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
}

bool isPngOrJpeg(const std::vector<uint8_t>& bytes) {
  static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static const uint8_t jpeg[] = {0xff, 0xd8, 0xff};
  return startsWith(bytes, png, sizeof png) || startsWith(bytes, jpeg, sizeof jpeg);
}

// The JPEG decoder reads past the end of a truncated file as if it were filled with markers
// and returns a picture with a grey tail, so a file is whole only when the end-of-image marker
// (FF D9) follows its first scan. The segments before the scan are stepped over by their
// lengths, so a thumbnail inside one (with its own scan and end marker) is not taken for it;
// within a scan an FF byte of the data is followed by 00, so FF D9 there is the end.
bool jpegEnds(const std::vector<uint8_t>& bytes) {
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xff) return false;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // a fill byte before a marker
      ++at;
    } else if (marker == 0xda) {
      static const uint8_t end[] = {0xff, 0xd9};
      return std::search(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), end, end + 2) != bytes.end();
    } else if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // markers without a segment
      at += 2;
    } else {
      const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
      if (length < 2) return false;
      at += 2 + length;
    }
  }
  return false;
}

}  // namespace

FileReadResult readImageFile(const std::string& path, RgbaImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  const FileReadResult read = readRegularFile(path, imageFileLimit, bytes, error);
  if (read != FileReadResult::Read) return read;
  const auto refuse = [&](const std::string& why) {
    error = path + ": " + why;
    return FileReadResult::Refused;
  };
  if (!isPngOrJpeg(bytes)) return refuse("not a PNG or JPEG image");
  static_assert(imageFileLimit <= INT_MAX, "the decoder takes the file's size as an int");
  const int size = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0) {
    return refuse(std::string("the image cannot be decoded: ") + stbi_failure_reason());
  }
  if (width < 1 || height < 1 || width > imageSideLimit || height > imageSideLimit ||
      static_cast<size_t>(width) * static_cast<size_t>(height) > imagePixelLimit) {
    return refuse("the image is " + std::to_string(width) + " by " + std::to_string(height) +
                  " pixels, more than the " + std::to_string(imagePixelLimit / 1000000) + " million pixels (and " +
                  std::to_string(imageSideLimit) + " a side) an image may have");
  }
  if (bytes[0] == 0xff && !jpegEnds(bytes)) return refuse("the image cannot be decoded: the JPEG file is cut short");
  int decodedWidth = 0;
  int decodedHeight = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), size, &decodedWidth, &decodedHeight, &channels, 4);
  if (pixels == nullptr) return refuse(std::string("the image cannot be decoded: ") + stbi_failure_reason());
  if (decodedWidth != width || decodedHeight != height) {
    stbi_image_free(pixels);
    return refuse("the image cannot be decoded: its header and its pixels disagree");
  }
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return FileReadResult::Read;
}
