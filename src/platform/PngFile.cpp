/*
 * Writes an RGBA image as a PNG without leaving a half-written file under the wanted name. The
 * pixels are encoded into a temporary file beside the target, which is flushed, closed and then
 * renamed over it. If a step fails after the temporary file is opened, that file is removed and
 * the first reason found is reported with the path.
 */
#include "platform/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// libpng reports errors through a callback that must not return; it longjmps back into
// encodeRows after keeping the text here.
struct PngErrorState {
  // Kept outside libpng's own structures, so the text outlives their destruction.
  std::string message;
};

void onPngError(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  state->message = text;
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// Encodes the pixels into an open file. Returns false with the reason in error.
bool encodeRows(std::FILE* file, int width, int height, const uint8_t* rgba, std::string& error) {
  PngErrorState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
  if (png == nullptr) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot start the PNG encoder";
    return false;
  }
  // An error in a later libpng call lands here with a nonzero value. The jump runs no destructors,
  // so objects that need one must not be created between here and the end of encoding.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    error = state.message.empty() ? "PNG encoding failed" : state.message;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed without padding: at width 3 a row takes 12 bytes, and row 2 starts at byte 24.
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row) png_write_row(png, rgba + stride * static_cast<size_t>(row));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// A file name beside path that no other writer uses at the same moment.
std::string temporaryPathBeside(const std::string& path) {
  // Staying in the target's directory keeps the rename within one file system.
  return path + ".tmp" + std::to_string(static_cast<long>(getpid()));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    error = path + ": no pixels to write";
    return false;
  }
  const std::string temporary = temporaryPathBeside(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": cannot create the file: " + std::strerror(errno);
    return false;
  }
  std::string reason;
  bool written = encodeRows(file, width, height, rgba, reason);
  // Buffered data may fail to reach the disk only now, so flush and close are both checked. Each
  // runs whatever happened before, but an earlier reason is not overwritten.
  if (std::fflush(file) != 0 && written) {
    written = false;
    reason = std::strerror(errno);
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    reason = std::strerror(errno);
  }
  std::error_code code;
  if (written) {
    // The rename replaces an existing file in one step, so a failure up to here leaves the old
    // image intact.
    std::filesystem::rename(temporary, path, code);
    if (!code) return true;
    reason = "cannot replace the file: " + code.message();
  }
  // The reason is already kept, so code can be reused and the result of the removal ignored.
  std::filesystem::remove(temporary, code);
  error = path + ": " + (reason.empty() ? "write failed" : reason);
  return false;
}

}  // namespace platform
