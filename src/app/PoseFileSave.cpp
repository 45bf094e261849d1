#include "app/PoseFileSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/Model.h"
#include "os/Termination.h"

namespace {

// The reason of the last failed system call; writes that fail without one still say so.
std::string systemReason() { return errno != 0 ? std::strerror(errno) : "write failed"; }

// The directory that holds path, for syncing the rename.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions of the file the save replaces, or those a new file gets from the umask.
mode_t poseFileMode(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Writes the pose into the open temporary file and closes it; false with the reason in
// error when any step fails (the stream is closed either way).
bool writeAndClose(const Model& model, int descriptor, std::string& error) {
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    error = systemReason();
    close(descriptor);
    return false;
  }
  errno = 0;
  bool written = model.writePose(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  if (!written) error = systemReason();
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = systemReason();
  }
  return written;
}

void syncDirectory(const std::string& directory) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  // The new file is in place already; a directory that cannot be synced only makes the
  // rename less durable across a power loss.
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

bool savePoseFile(const Model& model, const std::string& path, std::string& error) {
  std::string temporaryTemplate = path + ".XXXXXX";
  std::vector<char> temporary(temporaryTemplate.begin(), temporaryTemplate.end());
  temporary.push_back('\0');
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = systemReason();
    return false;
  }
  // Until it is renamed or removed, an ending forced by a termination signal removes it.
  os::setFileInProgress(temporary.data());
  // mkstemp creates the file for its owner alone; the pose file keeps the usual permissions.
  bool saved = fchmod(descriptor, poseFileMode(path)) == 0;
  if (!saved) {
    error = systemReason();
    close(descriptor);
  } else {
    saved = writeAndClose(model, descriptor, error);
  }
  if (saved && std::rename(temporary.data(), path.c_str()) != 0) {
    saved = false;
    error = systemReason();
  }
  if (!saved) std::remove(temporary.data());
  os::clearFileInProgress();
  if (!saved) return false;
  syncDirectory(directoryOf(path));
  return true;
}
