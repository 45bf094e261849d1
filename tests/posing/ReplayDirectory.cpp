/*
 * Gives each test a temporary directory with a copy of the character archive, runs the replay
 * program there through the shell and parses its output, one JSON value per line. SetUp has to
 * succeed before run is called, and TearDown deletes the directory.
 */
#include "posing/ReplayDirectory.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void ReplayDirectoryTest::SetUp() {
  const char* buildDir = std::getenv("GLILVAN_BUILD_DIR");
  // Skipping leaves directory empty, and TearDown still runs, which is why it checks for that.
  if (!buildDir) GTEST_SKIP() << "GLILVAN_BUILD_DIR names the build with glilvan-replay and ilvan2.bin";
  build = buildDir;
  std::string pattern = (fs::temp_directory_path() / "glilvan-posing-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  directory = pattern;
  fs::copy_file(build / "ilvan2.bin", directory / "ilvan2.bin");
}

void ReplayDirectoryTest::TearDown() {
  if (!directory.empty()) fs::remove_all(directory);
}

std::vector<nlohmann::json> ReplayDirectoryTest::run(const std::string& script) {
  // The temporary stream closes here, so the script is complete on disk before the program starts.
  std::ofstream(directory / "session.txt") << script;
  const std::string command = "cd '" + directory.string() + "' && '" + (build / "glilvan-replay").string() +
                              "' session.txt > states.txt 2> errors.txt";
  const int status = std::system(command.c_str());
  std::ifstream errors(directory / "errors.txt");
  std::stringstream errorText;
  errorText << errors.rdbuf();
  EXPECT_EQ(status, 0) << errorText.str();
  std::vector<nlohmann::json> states;
  std::ifstream out(directory / "states.txt");
  for (std::string text; std::getline(out, text);) states.push_back(nlohmann::json::parse(text));
  return states;
}
