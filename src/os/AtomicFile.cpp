#include "os/AtomicFile.h"
#include "os/Termination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace os {

namespace {

std::string systemReason() { return errno != 0 ? std::strerror(errno) : "write failed"; }

std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions of the regular file at path, or those a new file gets from the umask.
mode_t fileMode(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool writeAll(int descriptor, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

// Fills the open temporary file and closes it; false with the reason when a step fails.
bool fillAndClose(int descriptor, const std::string& bytes, mode_t mode, std::string& error) {
  errno = 0;
  bool ok = fchmod(descriptor, mode) == 0 && writeAll(descriptor, bytes) && fsync(descriptor) == 0;
  if (!ok) error = systemReason();
  if (close(descriptor) != 0 && ok) {
    ok = false;
    error = systemReason();
  }
  return ok;
}

// Moves the complete temporary file to path: a rename replaces, a hard link never does.
bool putInPlace(const char* temporary, const std::string& path, ExistingFile existing, std::string& error,
                bool& exists) {
  if (existing == ExistingFile::Replace) {
    if (std::rename(temporary, path.c_str()) == 0) return true;
  } else if (link(temporary, path.c_str()) == 0) {
    unlink(temporary);
    return true;
  }
  exists = errno == EEXIST;
  error = systemReason();
  return false;
}

void syncDirectory(const std::string& directory) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  // The file is in place already; a directory that cannot be synced only makes it less
  // durable across a power loss.
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

bool writeFileWhole(const std::string& path, const std::string& bytes, ExistingFile existing, std::string& error,
                    bool* alreadyExists) {
  bool exists = false;
  std::string temporaryTemplate = path + ".XXXXXX";
  std::vector<char> temporary(temporaryTemplate.begin(), temporaryTemplate.end());
  temporary.push_back('\0');
  const int descriptor = mkstemp(temporary.data());
  bool ok = descriptor >= 0;
  if (!ok) {
    error = "cannot create the file: " + systemReason();
  } else {
    // Until it is in place or removed, an ending forced by a termination signal removes it.
    setFileInProgress(temporary.data());
    ok = fillAndClose(descriptor, bytes, fileMode(path), error) &&
         putInPlace(temporary.data(), path, existing, error, exists);
    if (!ok) unlink(temporary.data());
    clearFileInProgress();
  }
  if (alreadyExists != nullptr) *alreadyExists = exists;
  if (ok) syncDirectory(directoryOf(path));
  return ok;
}

}  // namespace os
