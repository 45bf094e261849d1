// Writes the fuzzer's seed corpus into the directory given as its argument: the sample
// character, the small test archives and variants of them.

#include <cstdio>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/TestArchives.h"
#include "tools/SampleCharacter.h"

namespace {

// Stores one archive under the given name. An empty result from writeArchive means the description
// was refused, and the reason is printed from the layout; a file that cannot be opened or written
// only returns false, leaving the message to main.
bool writeSeed(const std::string& directory, const std::string& name, const ArchiveDescription& description) {
  ArchiveLayout layout;
  const std::vector<uint8_t> bytes = writeArchive(description, layout);
  if (bytes.empty()) {
    std::fprintf(stderr, "archive_fuzz_seeds: %s cannot be stored: %s\n", name.c_str(), layout.refusal.c_str());
    return false;
  }
  const std::string path = directory + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failing close counts as a failure because
  // buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

// The small character with a chain of extra bones hanging from bone 3.
ArchiveDescription withChain(size_t extraBones) {
  ArchiveDescription d = testarchives::smallCharacter();
  for (size_t i = 0; i < extraBones; ++i) {
    // The first extra bone hangs from bone 3, each later one from the bone appended just before
    // it, so parents always precede their children.
    const int parent = i == 0 ? 3 : static_cast<int>(d.bones.size()) - 1;
    d.bones.push_back(testarchives::bone(parent, static_cast<int16_t>(i), {static_cast<uint16_t>(i * 97), 5, 6}));
  }
  return d;
}

// The chain reaching past bone 31, its bones from 32 on named, given roles, joint offsets and
// a mesh part each, so that the seeds hold an extra-bone section.
ArchiveDescription withExtraBoneSection() {
  ArchiveDescription d = withChain(36);
  for (size_t i = 32; i < d.bones.size(); ++i) {
    BoneDescription& bone = d.bones[i];
    bone.name = "extra" + std::to_string(i);
    bone.role = i % 2 == 0 ? "l_index" + std::to_string(i % 3 + 1) : "";
    bone.jointOffset = {static_cast<int16_t>(i), -2, 7};
    bone.hasMesh = true;
    bone.vertices = testarchives::square(3);
    bone.groups = {{testarchives::coloured('0', {0, 8, 16})}};
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: archive_fuzz_seeds DIRECTORY\n", stderr);
    return 2;
  }
  const std::string directory = argv[1];
  ArchiveDescription rootOnly = testarchives::smallCharacter();
  rootOnly.bones.resize(1);
  const bool written = writeSeed(directory, "sample.bin", sampleCharacter()) &&
                       writeSeed(directory, "small.bin", testarchives::smallCharacter()) &&
                       writeSeed(directory, "root-only.bin", rootOnly) &&
                       writeSeed(directory, "thirty-two-bones.bin", withChain(28)) &&
                       writeSeed(directory, "extra-bones.bin", withExtraBoneSection());
  if (!written) {
    std::fprintf(stderr, "archive_fuzz_seeds: cannot write the seeds into %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
