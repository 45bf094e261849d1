#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Each test runs glilvan-replay scripts in a fresh directory of its own that holds the sample
// character; the directory is removed afterwards. Skipped when GLILVAN_BUILD_DIR is not set.
class ReplayDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the script in the directory, expecting exit status 0; returns the state lines it printed.
  std::vector<nlohmann::json> run(const std::string& script);

  std::filesystem::path build;
  std::filesystem::path directory;
};
