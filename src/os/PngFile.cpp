#include "os/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "os/AtomicFile.h"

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

}  // namespace

bool encodePngPixels(int width, int height, PngPixels layout, const uint8_t* pixels, std::string& png,
                     std::string& error, PngEffort effort) {
  png.clear();
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    error = "no pixels to write";
    return false;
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
  if (effort == PngEffort::Fast) {
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(writer, 1);
    png_set_compression_strategy(writer, Z_RLE);
  }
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
