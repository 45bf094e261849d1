/*
 * Small POSIX helpers whose failures are read from errno, so lastSystemReason must be called
 * before another system call can overwrite it.
 */
#include "os/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

std::string lastSystemReason() { return errno != 0 ? std::strerror(errno) : "write failed"; }

mode_t newFileMode(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  // The umask can only be read by setting it, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

void syncDirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "pose.txt" gives ".", "/pose.txt" gives "/" and "/data/pose.txt" gives "/data".
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

bool syncFileSystemOf(const std::string& path, std::string& error) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  bool ok = descriptor >= 0 && syncfs(descriptor) == 0;
  // The reason is taken before close, which may change errno.
  if (!ok) error = path + ": " + lastSystemReason();
  if (descriptor >= 0) close(descriptor);
  return ok;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace os
