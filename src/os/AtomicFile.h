#pragma once

#include <string>
#include <vector>

namespace os {

// What a file written whole's error begins with when the new file could not be created.
inline constexpr char cannotCreateFile[] = "cannot create the file: ";

// How a file written whole treats a file already at its path.
enum class ExistingFile { Replace, Keep };

// When a file written whole reaches the disk.
enum class DiskSync {
  EachFile,  // flushed, with its directory, before the call returns
  Deferred,  // left to the system, for a caller that syncs the file system once all are written
};

// Writes bytes to a new file beside path, flushes it to the disk (unless sync defers that) and
// puts it at path in one step, with the permissions a new file gets (or those of the regular
// file it replaces).
// With ExistingFile::Keep an existing path is never touched and gives false with
// alreadyExists set. On any failure returns false with the reason in error, and neither
// path nor any temporary file is left changed or behind.
bool writeFileWhole(const std::string& path, const std::string& bytes, ExistingFile existing, std::string& error,
                    bool* alreadyExists = nullptr, DiskSync sync = DiskSync::EachFile);

// Whether entry (a name in a folder) is a temporary file that writing the file named fileName
// in the same folder makes beside it: fileName, a dot and six letters or digits.
bool isTemporaryOf(const std::string& entry, const std::string& fileName);

// One file to write whole: where it goes and its whole contents.
struct WholeFile {
  std::string path;
  std::string bytes;
};

// Writes every file whole, all of them or none: each to a new file beside its path, flushed to
// the disk, and only when all are written are they put in place, one after another; should one
// fail to go in place, those put in place before it are put back as they were (the old file,
// or none). On any failure returns false with the file's path and the reason in error, and
// every path and no temporary file is left as it was.
bool writeFilesWhole(const std::vector<WholeFile>& files, std::string& error);

}  // namespace os
