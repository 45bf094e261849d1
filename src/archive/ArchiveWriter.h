#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveDescription.h"
#include "model/ModelArchive.h"

// Number of entries in the section table: the starts of sections 0 .. 95 and the file's end.
inline constexpr int archiveTableEntries = sectionTableEntries;

// Where one bone's mesh part went, as byte offsets from the start of the file.
struct MeshPartLayout {
  size_t start = 0;                  // the part's first byte (its vertex table size); 0 when the bone has none
  size_t end = 0;                    // one past the part's last byte
  std::vector<size_t> groupHeaders;  // each group's count field
  std::vector<size_t> records;       // each primitive record, numbered across the whole part
};

// Where the writer put each field, as byte offsets from the start of the file, so that tests
// can damage a good archive at exact places.
struct ArchiveLayout {
  std::array<size_t, archiveTableEntries> sectionStarts{};  // entry 96 is the file size
  std::vector<size_t> boneRecords;                          // per bone; 0 for the root, which has no record
  std::vector<MeshPartLayout> meshParts;                    // per bone, in section 0 or 3
  size_t bindAngles = 0;                                    // the first byte of the packed bind-pose angles
  std::vector<size_t> extraBoneRecords;                     // per bone from 32 on, its name's length byte
  size_t paletteCount = 0;                                  // P
  size_t imageUnitsWide = 0;                                // W
  size_t imageRows = 0;                                     // H
  size_t image = 0;                                         // the first image byte
  std::string refusal;                                      // why no bytes were written; empty when they were
};

// Writes the archive bytes that the model build reads back as the described model. The image
// and the primitive codes are written as given, so a description can also make a damaged
// archive (a record with an unknown code is written in the 20-byte layout). The extra-bone
// section is written only when a bone from 32 on has a name, a role or a joint offset, so a
// description of 32 bones or fewer gives the bytes it always gave. Returns no bytes when the
// description cannot be stored: more than 65536 bones, a mesh part that would start past byte
// 65535 of the skeleton section, or a name or role longer than 255 bytes.
std::vector<uint8_t> writeArchive(const ArchiveDescription& description);
// The same, also reporting where each field went, or why the description cannot be stored.
std::vector<uint8_t> writeArchive(const ArchiveDescription& description, ArchiveLayout& layout);
