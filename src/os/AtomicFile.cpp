#include "os/AtomicFile.h"
#include "os/FileSystem.h"
#include "os/Termination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace os {

namespace {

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
bool fillAndClose(int descriptor, const std::string& bytes, mode_t mode, DiskSync sync, std::string& error) {
  errno = 0;
  bool ok = fchmod(descriptor, mode) == 0 && writeAll(descriptor, bytes) &&
            (sync == DiskSync::Deferred || fsync(descriptor) == 0);
  if (!ok) error = lastSystemReason();
  if (close(descriptor) != 0 && ok) {
    ok = false;
    error = lastSystemReason();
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
  error = lastSystemReason();
  return false;
}

}  // namespace

bool writeFileWhole(const std::string& path, const std::string& bytes, ExistingFile existing, std::string& error,
                    bool* alreadyExists, DiskSync sync) {
  bool exists = false;
  std::string temporaryTemplate = path + ".XXXXXX";
  std::vector<char> temporary(temporaryTemplate.begin(), temporaryTemplate.end());
  temporary.push_back('\0');
  const int descriptor = mkstemp(temporary.data());
  bool ok = descriptor >= 0;
  if (!ok) {
    error = cannotCreateFile + lastSystemReason();
  } else {
    // Until it is in place or removed, an ending forced by a termination signal removes it.
    setFileInProgress(temporary.data());
    ok = fillAndClose(descriptor, bytes, newFileMode(path), sync, error) &&
         putInPlace(temporary.data(), path, existing, error, exists);
    if (!ok) unlink(temporary.data());
    clearFileInProgress();
  }
  if (alreadyExists != nullptr) *alreadyExists = exists;
  if (ok && sync == DiskSync::EachFile) syncDirectoryOf(path);
  return ok;
}

}  // namespace os
