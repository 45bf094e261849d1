#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the extra-bone section (see ModelArchive.h) gives one bone from index 32 on.
struct ExtraBone {
  std::string name;
  std::string role;
  std::array<int16_t, 3> jointOffset{0, 0, 0};
  const uint8_t* mesh = nullptr;  // the bone's mesh part inside the section, null when it has none
  size_t meshSize = 0;
};

// Longest name or role the section may give; a longer one could not be told apart by the pose
// file's reader.
inline constexpr size_t maxExtraBoneText = 127;

// Walks the extra-bone section of size bytes at data for an archive of boneCount bones,
// checking that it describes exactly the bones from 32 on, that every record lies inside the
// section and that every name and role is printable ASCII without spaces (the pose file and
// BVH take a name as one token), names unique ignoring case, also against the 32 bones'
// names, and that every mesh part is sound with texture pages below textureCount. An empty
// section is sound (those bones get no name). Appends the records to bones when it is not null
// and returns an empty string for a sound section, else stops at the first fault and returns a
// message that says what is wrong and where (bytes counted from the section's start).
std::string readExtraBones(const uint8_t* data, size_t size, size_t boneCount, int textureCount,
                           std::vector<ExtraBone>* bones);
