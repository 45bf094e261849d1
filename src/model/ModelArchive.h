#pragma once

#include <cstddef>
#include <cstdint>

// Sections of the model archive that the build reads.
inline constexpr int skeletonSectionIndex = 0;
inline constexpr int bindPoseSectionIndex = 2;
// The extra-bone section: the names, roles and joint places of the bones from index 32 on
// (beyond the 32 of a human character). Empty in an archive whose bones need none. Its layout:
// a u16 count of the bones it describes (exactly the bones from 32 on), then per bone a u8
// name length and the name's bytes, a u8 role length and the role's bytes, and the joint's
// place in the parent's frame as three i16 (x, y, z, model units), then a u32 size and the
// bone's mesh part of that many bytes (none when 0), laid out as in the skeleton section. The
// parts live here, not in the skeleton section, whose 16-bit mesh offsets the 32 bones of a
// detailed character use up.
inline constexpr int extraBoneSectionIndex = 3;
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
