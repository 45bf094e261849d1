#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Deepest a bone may lie below the root; drawing and the world orientation walk the chain of
// parents recursively, so a deeper chain is refused rather than allowed to exhaust the stack.
inline constexpr int maxBoneDepth = 1024;

// Checks every limit the model build relies on against the size bytes at bytes: the section
// table, the skeleton and its tree, every mesh part, the bind pose, the extra bones and the texture
// section.
// Returns false with one message that says what is wrong and where; once it returns true the
// build reads nothing outside the bytes.
bool checkArchive(const uint8_t* bytes, size_t size, std::string& error);
