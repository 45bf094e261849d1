#include "os/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "os/AtomicFile.h"
#include "os/RunDeflate.h"

namespace os {

namespace {

// libpng reports errors through a callback that must not return; it longjmps back into
// encodePng after keeping the text here.
struct PngErrorState {
  std::string message;
};

void onPngError(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  state->message = text;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Collects what libpng writes.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// What PNG calls a pixel layout: its colour type, bits per sample and bytes per pixel.
struct PixelLayout {
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  size_t bytesPerPixel = 4;
};

PixelLayout pixelLayout(PngPixels layout) {
  switch (layout) {
    case PngPixels::Rgb8: return {PNG_COLOR_TYPE_RGB, 8, 3};
    case PngPixels::Grey16: return {PNG_COLOR_TYPE_GRAY, 16, 2};
    case PngPixels::Grey8: return {PNG_COLOR_TYPE_GRAY, 8, 1};
    case PngPixels::Rgba8: break;
  }
  return {};
}

void appendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

// Ends the chunk whose length and type start at start: fills in its length, appends its CRC.
void closeChunk(std::string& out, size_t start) {
  const size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) out[start + static_cast<size_t>(i)] = static_cast<char>((length >> (24 - 8 * i)) & 0xffu);
  const auto* type = reinterpret_cast<const Bytef*>(out.data() + start + 4);
  appendBigEndian(out, static_cast<uint32_t>(crc32(0, type, static_cast<uInt>(length + 4))));
}

size_t openChunk(std::string& out, const char* type) {
  const size_t start = out.size();
  out.append(4, '\0');
  out.append(type, 4);
  return start;
}

// The whole file, its rows unfiltered in one IDAT chunk coded by RunDeflate: measured on the
// render outputs (flat backgrounds and regions), a fifth of the time of libpng with zlib's
// fastest level and run-length strategy (with no filter or with Sub), in files about twice
// as large.
void encodeRunsPng(int width, int height, const PixelLayout& format, const uint8_t* pixels, std::string& png) {
  const size_t stride = static_cast<size_t>(width) * format.bytesPerPixel;
  const size_t rows = static_cast<size_t>(height);
  png.assign("\x89PNG\r\n\x1a\n", 8);
  size_t chunk = openChunk(png, "IHDR");
  appendBigEndian(png, static_cast<uint32_t>(width));
  appendBigEndian(png, static_cast<uint32_t>(height));
  const char header[5] = {static_cast<char>(format.bitDepth), static_cast<char>(format.colorType), 0, 0, 0};
  png.append(header, 5);
  closeChunk(png, chunk);
  chunk = openChunk(png, "IDAT");
  RunDeflate stream;
  beginRunDeflate(stream, png);
  const uint8_t noFilter = 0;
  for (size_t row = 0; row < rows; ++row) {
    addToRunDeflate(stream, &noFilter, 1);
    addToRunDeflate(stream, pixels + stride * row, stride);
  }
  endRunDeflate(stream);
  closeChunk(png, chunk);
  closeChunk(png, openChunk(png, "IEND"));
}

}  // namespace

bool encodePngPixels(int width, int height, PngPixels layout, const uint8_t* pixels, std::string& png,
                     std::string& error, PngEffort effort) {
  png.clear();
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    error = "no pixels to write";
    return false;
  }
  if (effort == PngEffort::Fast) {
    encodeRunsPng(width, height, pixelLayout(layout), pixels, png);
    return true;
  }
  PngErrorState state;
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
  png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&writer, nullptr);
    error = "cannot start the PNG encoder";
    return false;
  }
  if (setjmp(png_jmpbuf(writer)) != 0) {
    png_destroy_write_struct(&writer, &info);
    png.clear();
    error = state.message.empty() ? "PNG encoding failed" : state.message;
    return false;
  }
  png_set_write_fn(writer, &png, appendBytes, flushNothing);
  const PixelLayout format = pixelLayout(layout);
  png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), format.bitDepth,
               format.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  const size_t stride = static_cast<size_t>(width) * format.bytesPerPixel;
  for (int row = 0; row < height; ++row) png_write_row(writer, pixels + stride * static_cast<size_t>(row));
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

bool encodePng(int width, int height, const uint8_t* rgba, std::string& png, std::string& error) {
  return encodePngPixels(width, height, PngPixels::Rgba8, rgba, png, error);
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error) {
  std::string png;
  std::string reason;
  if (!encodePng(width, height, rgba, png, reason) ||
      !os::writeFileWhole(path, png, os::ExistingFile::Replace, reason)) {
    error = path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace os
