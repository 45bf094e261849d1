#include "model/SafeFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/Termination.h"

namespace {

// Bytes asked for by one read, so that a termination signal is seen between reads.
constexpr size_t readChunk = size_t{4} << 20;

// A limit as a person reads it: in GB or MB where it is a whole number of them.
std::string limitText(size_t limit) {
  const std::string bytes = std::to_string(limit) + " bytes";
  if (limit % (size_t{1} << 30) == 0) return bytes + " (" + std::to_string(limit >> 30) + " GB)";
  if (limit % (size_t{1} << 20) == 0) return bytes + " (" + std::to_string(limit >> 20) + " MB)";
  return bytes;
}

// Reads from descriptor until its end or until more than limit bytes have come, starting
// with room for expected bytes. Returns why the bytes are not the whole file; empty when
// they are.
std::string readAll(int descriptor, const std::string& path, size_t expected, size_t limit,
                    std::vector<uint8_t>& bytes) {
  bytes.resize(std::min(expected, limit) + 1);
  size_t got = 0;
  while (got <= limit) {
    if (got == bytes.size()) bytes.resize(std::min(limit + 1, bytes.size() * 2));
    if (os::terminationRequested()) return "reading " + path + " was stopped by a termination signal";
    const ssize_t count = read(descriptor, bytes.data() + got, std::min(readChunk, bytes.size() - got));
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return "cannot read " + path + ": " + std::strerror(errno);
    }
    got += static_cast<size_t>(count);
  }
  if (got > limit) return path + " grew past the limit of " + limitText(limit) + " while it was read";
  bytes.resize(got);
  return "";
}

}  // namespace

FileReadResult readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  // Opening without blocking: a FIFO would otherwise wait for a writer before fstat can
  // tell that it is no file to read.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    const int reason = errno;
    error = "cannot open " + path + ": " + std::strerror(reason);
    return reason == ENOENT ? FileReadResult::Missing : FileReadResult::Refused;
  }
  struct stat status {};
  std::string message;
  if (fstat(descriptor, &status) != 0) {
    message = "cannot read " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    message = path + " is not a regular file";
  } else if (static_cast<unsigned long long>(status.st_size) > limit) {
    message = path + " is " + std::to_string(status.st_size) + " bytes, more than the limit of " + limitText(limit);
  } else {
    message = readAll(descriptor, path, static_cast<size_t>(status.st_size), limit, bytes);
  }
  close(descriptor);
  if (message.empty()) return FileReadResult::Read;
  bytes.clear();
  bytes.shrink_to_fit();
  error = message;
  return FileReadResult::Refused;
}
