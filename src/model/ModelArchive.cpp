/*
 * Turns a section number into a view by reading two neighbouring table offsets, its start and its
 * end.
 */
#include "model/ModelArchive.h"

#include <cassert>

#include "model/LittleEndian.h"

ArchiveSection ModelArchive::section(int index) const {
  assert(index >= 0 && index < sectionTableEntries - 1);
  const uint32_t start = readU32(bytes + 4 + 4 * index);
  const uint32_t end = readU32(bytes + 8 + 4 * index);
  return {bytes + start, static_cast<int32_t>(end - start)};
}
