#include "app/PoseFileSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "model/Model.h"
#include "os/FileSystem.h"
#include "os/Termination.h"

namespace {

// Writes the pose into the open temporary file and closes it; false with the reason in
// error when any step fails (the stream is closed either way).
bool writeAndClose(const Model& model, int descriptor, std::string& error) {
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    error = os::lastSystemReason();
    close(descriptor);
    return false;
  }
  errno = 0;
  bool written = model.writePose(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  if (!written) error = os::lastSystemReason();
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = os::lastSystemReason();
  }
  return written;
}

}  // namespace

bool savePoseFile(const Model& model, const std::string& path, std::string& error) {
  std::string temporaryTemplate = path + ".XXXXXX";
  std::vector<char> temporary(temporaryTemplate.begin(), temporaryTemplate.end());
  temporary.push_back('\0');
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = os::lastSystemReason();
    return false;
  }
  // Until it is renamed or removed, an ending forced by a termination signal removes it.
  os::setFileInProgress(temporary.data());
  // mkstemp creates the file for its owner alone; the pose file keeps the usual permissions.
  bool saved = fchmod(descriptor, os::newFileMode(path)) == 0;
  if (!saved) {
    error = os::lastSystemReason();
    close(descriptor);
  } else {
    saved = writeAndClose(model, descriptor, error);
  }
  if (saved && std::rename(temporary.data(), path.c_str()) != 0) {
    saved = false;
    error = os::lastSystemReason();
  }
  if (!saved) std::remove(temporary.data());
  os::clearFileInProgress();
  if (!saved) return false;
  os::syncDirectoryOf(path);
  return true;
}
