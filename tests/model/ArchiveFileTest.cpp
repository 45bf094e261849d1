/*
 * Checks that readArchiveFile replaces a byte vector with the whole content of a file, and that a
 * refused path leaves the vector empty and gives an exact message. The tests write their inputs
 * through a TemporaryDirectory, which has to outlive the read because its destructor deletes the
 * files.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/SceneBuild.h"

namespace {

// A fresh directory of its own, removed with everything in it at the end.
struct TemporaryDirectory {
  // Stays empty when mkdtemp fails, so the tests assert on it before they create files.
  std::filesystem::path path;
  TemporaryDirectory() {
    // mkdtemp overwrites the XXXXXX in place, hence a writable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "glilvan-archive-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string full = (path / name).string();
    std::FILE* f = std::fopen(full.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return full;
  }
};

TEST(ModelArchiveFile, ReadsTheWholeFile) {
  const TemporaryDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  std::vector<uint8_t> content(200000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  // Old content that must be replaced, not appended to.
  std::vector<uint8_t> bytes = {1, 2, 3};
  std::string error;
  EXPECT_TRUE(readArchiveFile(dir.file("a.bin", content), bytes, error)) << error;
  EXPECT_EQ(bytes, content);
}

TEST(ModelArchiveFile, MissingEmptyAndUnreadableFilesSayWhy) {
  const TemporaryDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string missing = (dir.path / "ilvan2.bin").string();
  const std::string empty = dir.file("empty.bin", {});
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {{missing, "cannot open " + missing + ": No such file or directory"},
                                   {empty, empty + " is empty"},
                                   {dir.path.string(), dir.path.string() + " is not a regular file"}};
  for (const Case& c : cases) {
    // Filled beforehand, so that an empty vector afterwards proves the refusal cleared it.
    std::vector<uint8_t> bytes = {1};
    std::string error;
    EXPECT_FALSE(readArchiveFile(c.path, bytes, error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
