#pragma once

#include <cstddef>
#include <cstdint>

// Sections of the model archive that the build reads.
inline constexpr int skeletonSectionIndex = 0;
inline constexpr int bindPoseSectionIndex = 2;
inline constexpr int textureSectionIndex = 95;
// The section table: 4 unread bytes, then the starts of sections 0 .. 95 and the end of 95.
inline constexpr int sectionTableEntries = 97;
inline constexpr size_t sectionTableBytes = 4 + 4 * sectionTableEntries;
// The skeleton section: a bone count and 8 unread bytes, then one 8-byte record per bone after
// the root.
inline constexpr size_t firstBoneRecord = 12;

// A read-only view of one archive section: its first byte and its size in bytes.
struct ArchiveSection {
  const uint8_t* data = nullptr;
  int32_t size = 0;
};

// A read-only view of the whole archive; the bytes belong to the caller.
struct ModelArchive {
  const uint8_t* bytes = nullptr;

  // Section index as the section table gives it; no range check (the archive check does that).
  ArchiveSection section(int index) const;
};
