#pragma once

#include <sys/types.h>

#include <string>

namespace os {

// The reason the last failed system call gave (errno), or "write failed" when it set none.
std::string lastSystemReason();
// The permissions of the regular file at path, or those a new file gets from the umask.
mode_t newFileMode(const std::string& path);
// Flushes the directory that holds path to the disk, so that a file just renamed into it
// stays there across a power loss; a directory that cannot be synced is left as it is.
void syncDirectoryOf(const std::string& path);
// Flushes everything written to the file system that holds path to the disk. Returns false
// with the reason in error when that cannot be done.
bool syncFileSystemOf(const std::string& path, std::string& error);
// True when both paths exist and name the same file (through links or other spellings).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace os
