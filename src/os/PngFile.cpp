#include "os/PngFile.h"

#include <png.h>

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

}  // namespace

bool encodePng(int width, int height, const uint8_t* rgba, std::string& png, std::string& error) {
  png.clear();
  if (width <= 0 || height <= 0 || rgba == nullptr) {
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
  png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row) png_write_row(writer, rgba + stride * static_cast<size_t>(row));
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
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
