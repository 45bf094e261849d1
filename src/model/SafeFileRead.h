#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest file of each kind the programs read.
inline constexpr size_t archiveFileLimit = size_t{256} << 20;
inline constexpr size_t poseFileLimit = size_t{1} << 20;
inline constexpr size_t gltfModelFileLimit = size_t{1} << 30;

enum class FileReadResult {
  Read,     // bytes hold the whole file
  Missing,  // no file of that name (error says so)
  Refused,  // anything else that kept the file from being read whole (error says what)
};

// Reads the whole file at path into bytes without ever blocking on it or reading more than
// limit + 1 bytes: only a regular file of at most limit bytes is read, checked before its
// first byte and again as it is read, so one that grows past the limit is refused too. A
// termination signal stops the read. Unless Read, bytes is empty and error names the file
// and says why.
FileReadResult readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error);
