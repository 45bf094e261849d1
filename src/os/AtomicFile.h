#pragma once

#include <string>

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

}  // namespace os
