// A set of files written whole, all or none: the old set stays whole when one file fails.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/AtomicFile.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSet, IsWrittenWholeOrLeavesTheOldSetAsItWas) {
  std::string pattern = (fs::temp_directory_path() / "glilvan-file-set-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const auto set = [&](const std::string& text) {
    return std::vector<os::WholeFile>{{(dir / "a.png").string(), "a " + text},
                                      {(dir / "b.json").string(), "b " + text},
                                      {(dir / "c.png").string(), "c " + text}};
  };
  std::string error;
  ASSERT_TRUE(os::writeFilesWhole(set("old"), error)) << error;
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"a.png", "b.json", "c.png"}));
  EXPECT_EQ(readWholeFile(dir / "b.json"), "b old");
  // The last file cannot go in place (a folder stands there now): the two before it, already
  // placed, are put back; so is a file that was not there before.
  fs::remove(dir / "a.png");
  fs::remove(dir / "c.png");
  fs::create_directory(dir / "c.png");
  EXPECT_FALSE(os::writeFilesWhole(set("new"), error));
  EXPECT_NE(error.find("c.png: "), std::string::npos) << error;
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"b.json", "c.png"}));
  EXPECT_EQ(readWholeFile(dir / "b.json"), "b old");
  EXPECT_TRUE(fs::is_directory(dir / "c.png"));
  // A file that cannot be made at all (its folder is not there): nothing is touched.
  std::vector<os::WholeFile> missing = set("new");
  missing[1].path = (dir / "none" / "b.json").string();
  EXPECT_FALSE(os::writeFilesWhole(missing, error));
  EXPECT_NE(error.find("none/b.json: "), std::string::npos) << error;
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"b.json", "c.png"}));
  fs::remove_all(dir);
}

}  // namespace
