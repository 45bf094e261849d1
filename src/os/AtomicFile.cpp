#include "os/AtomicFile.h"
#include "os/FileSystem.h"
#include "os/Termination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// A new empty file beside path, named path.XXXXXX, whose name goes to name; false with the
// reason when it cannot be made.
bool makeTemporaryBeside(const std::string& path, std::string& name, int& descriptor, std::string& error) {
  std::string temporaryTemplate = path + ".XXXXXX";
  std::vector<char> temporary(temporaryTemplate.begin(), temporaryTemplate.end());
  temporary.push_back('\0');
  descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = cannotCreateFile + lastSystemReason();
    return false;
  }
  name = temporary.data();
  return true;
}

// A file of a set on its way in: its temporary, and where the file it replaces was kept.
struct SetMember {
  std::string temporary;
  std::string kept;  // a second name of the old file at the path; empty when there was none
  bool placed = false;
};

// Puts the set's files back as they were before: the placed ones' old files (or none) at their
// paths, every temporary and kept name removed.
void undoSet(const std::vector<WholeFile>& files, std::vector<SetMember>& members) {
  for (size_t i = 0; i < members.size(); ++i) {
    SetMember& member = members[i];
    if (member.placed && !member.kept.empty()) {
      std::rename(member.kept.c_str(), files[i].path.c_str());
    } else if (member.placed) {
      unlink(files[i].path.c_str());
    }
    if (!member.placed && !member.temporary.empty()) unlink(member.temporary.c_str());
    if (!member.placed && !member.kept.empty()) unlink(member.kept.c_str());
  }
}

// Gives the regular file at path a second name beside it, so that it can be put back; true
// with no name when nothing is there.
bool keepOldFile(const std::string& path, std::string& kept, std::string& error) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return true;
  int descriptor = -1;
  if (!makeTemporaryBeside(path, kept, descriptor, error)) return false;
  close(descriptor);
  unlink(kept.c_str());
  if (link(path.c_str(), kept.c_str()) == 0) return true;
  error = lastSystemReason();
  kept.clear();
  return false;
}

}  // namespace

bool isTemporaryOf(const std::string& entry, const std::string& fileName) {
  constexpr size_t uniquePart = 6;
  if (entry.size() != fileName.size() + 1 + uniquePart || entry.compare(0, fileName.size(), fileName) != 0 ||
      entry[fileName.size()] != '.') {
    return false;
  }
  return std::all_of(entry.end() - uniquePart, entry.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool writeFilesWhole(const std::vector<WholeFile>& files, std::string& error) {
  std::vector<SetMember> members(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    int descriptor = -1;
    std::string reason;
    if (!makeTemporaryBeside(files[i].path, members[i].temporary, descriptor, reason) ||
        !fillAndClose(descriptor, files[i].bytes, newFileMode(files[i].path), DiskSync::EachFile, reason)) {
      error = files[i].path + ": " + reason;
      undoSet(files, members);
      return false;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::string reason;
    SetMember& member = members[i];
    if (!keepOldFile(files[i].path, member.kept, reason) ||
        std::rename(member.temporary.c_str(), files[i].path.c_str()) != 0) {
      error = files[i].path + ": " + (reason.empty() ? lastSystemReason() : reason);
      undoSet(files, members);
      return false;
    }
    member.placed = true;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (!members[i].kept.empty()) unlink(members[i].kept.c_str());
    syncDirectoryOf(files[i].path);
  }
  return true;
}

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
