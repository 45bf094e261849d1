/*
 * Runs readRegularFile on real objects in the file system and checks the result, the bytes and the
 * exact message. Directory gives a test its own folder and huge files that cost no disk space, and
 * readWith bundles what one call returns. Regular files up to and including the limit must come
 * back whole; other kinds of object, larger files and missing paths must leave no bytes behind.
 * The last test covers a file whose stated size says nothing about how much it delivers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/SafeFileRead.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory of its own, removed with everything in it at the end.
struct Directory {
  fs::path path;
  Directory() {
    std::string pattern = (fs::temp_directory_path() / "glilvan-read-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a buffer it may change. If it fails,
    // path stays empty and names would be relative to the working directory, which is why the
    // tests assert on path first.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Directory() {
    std::error_code ignored;
    // The form with an error code does not throw, which matters in a destructor. Symbolic links
    // are removed without being followed, so the link to /dev/zero goes and its target stays.
    fs::remove_all(path, ignored);
  }
  std::string name(const std::string& file) const { return (path / file).string(); }
  // A file of that size whose bytes are all a hole: no disk is used however large it is.
  std::string sparse(const std::string& file, off_t size) const {
    const std::string full = name(file);
    const int descriptor = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Extending the file writes no data, and holes read back as zeros, which the test at the limit
    // compares against.
    EXPECT_EQ(ftruncate(descriptor, size), 0);
    close(descriptor);
    return full;
  }
};

struct Outcome {
  FileReadResult result;
  std::vector<uint8_t> bytes;
  std::string error;
};

Outcome readWith(const std::string& path, size_t limit) {
  Outcome outcome;
  // Leftover bytes from an earlier use: a reader that appended, or that failed without clearing,
  // would be caught by them.
  outcome.bytes = {9, 9};
  outcome.result = readRegularFile(path, limit, outcome.bytes, outcome.error);
  return outcome;
}

TEST(SafeFileRead, ReadsRegularFilesUpToTheirLimitWhole) {
  const Directory dir;
  ASSERT_FALSE(dir.path.empty());
  std::vector<uint8_t> content(300000);
  // The pattern repeats only after 256 bytes, so pieces that are lost, doubled or shifted by
  // anything but a multiple of that show in the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 13 + 1);
  {
    // The stream is a temporary that dies at the end of this statement, so the data is flushed and
    // the file closed before it is read.
    std::ofstream(dir.name("data"), std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  }
  // The limit equals the size exactly, so it is inclusive.
  const Outcome whole = readWith(dir.name("data"), content.size());
  EXPECT_EQ(whole.result, FileReadResult::Read) << whole.error;
  EXPECT_EQ(whole.bytes, content);

  const Outcome empty = readWith(dir.sparse("empty", 0), poseFileLimit);
  EXPECT_EQ(empty.result, FileReadResult::Read) << empty.error;
  EXPECT_TRUE(empty.bytes.empty());

  const Outcome atLimit = readWith(dir.sparse("full", static_cast<off_t>(poseFileLimit)), poseFileLimit);
  EXPECT_EQ(atLimit.result, FileReadResult::Read) << atLimit.error;
  EXPECT_EQ(atLimit.bytes, std::vector<uint8_t>(poseFileLimit, 0));
}

// Every case would hang, spin or fill the memory if it were read as a stream of bytes.
TEST(SafeFileRead, RefusesWhatIsNoRegularFileOrTooLargeAtOnce) {
  const Directory dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string fifo = dir.name("fifo");
  // Nobody opens the other end, so an ordinary blocking open for reading would wait here for a
  // writer.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string zero = dir.name("zero");
  // The link itself is harmless; what counts is its target, a device that never ends.
  fs::create_symlink("/dev/zero", zero);
  const std::string socketPath = dir.name("socket");
  // Binding creates the socket's name in the folder. Opening such a name fails in the system call
  // itself, so its message differs from that of the fifo and the folder.
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure was zeroed and one byte is left out, so the path stays terminated even if it is
  // cut.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string folder = dir.name("folder");
  fs::create_directory(folder);
  // One byte over the limit, the smallest size that must be refused: 268435456 + 1 = 268435457.
  const std::string bigArchive = dir.sparse("big.bin", static_cast<off_t>(archiveFileLimit) + 1);
  const std::string bigPose = dir.sparse("big.txt", static_cast<off_t>(poseFileLimit) + 1);
  const std::string bigModel = dir.sparse("big.glb", static_cast<off_t>(gltfModelFileLimit) + 1);
  const std::string missing = dir.name("missing");

  struct Case {
    std::string path;
    size_t limit;
    FileReadResult result;
    std::string error;
  };
  // Only the path that does not exist yields Missing; the rest yield Refused, so a caller can tell
  // an absent file from an unacceptable one.
  const Case cases[] = {
      {fifo, archiveFileLimit, FileReadResult::Refused, fifo + " is not a regular file"},
      {zero, poseFileLimit, FileReadResult::Refused, zero + " is not a regular file"},
      {socketPath, poseFileLimit, FileReadResult::Refused, "cannot open " + socketPath + ": No such device or address"},
      {folder, archiveFileLimit, FileReadResult::Refused, folder + " is not a regular file"},
      {bigArchive, archiveFileLimit, FileReadResult::Refused,
       bigArchive + " is 268435457 bytes, more than the limit of 268435456 bytes (256 MB)"},
      {bigPose, poseFileLimit, FileReadResult::Refused,
       bigPose + " is 1048577 bytes, more than the limit of 1048576 bytes (1 MB)"},
      {bigModel, gltfModelFileLimit, FileReadResult::Refused,
       bigModel + " is 1073741825 bytes, more than the limit of 1073741824 bytes (1 GB)"},
      {missing, poseFileLimit, FileReadResult::Missing, "cannot open " + missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = readWith(c.path, c.limit);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(outcome.bytes.empty());
  }
  close(listening);
}

// A file that says it is empty but keeps giving bytes (as the kernel's own files do) is cut
// off one byte past the limit.
TEST(SafeFileRead, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
  struct stat status {};
  ASSERT_EQ(stat("/proc/self/maps", &status), 0);
  ASSERT_TRUE(S_ISREG(status.st_mode));
  // These checks secure the premise: a regular file of stated size 0 passes any test of kind and
  // size, so only counting the bytes during the read can stop it.
  ASSERT_EQ(status.st_size, 0);
  const Outcome outcome = readWith("/proc/self/maps", 16);
  EXPECT_EQ(outcome.result, FileReadResult::Refused);
  EXPECT_EQ(outcome.error, "/proc/self/maps grew past the limit of 16 bytes while it was read");
  EXPECT_TRUE(outcome.bytes.empty());
}

}  // namespace
