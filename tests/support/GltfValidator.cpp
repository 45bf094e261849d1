#include "support/GltfValidator.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool validateGltfFiles(const std::vector<std::string>& files, std::string& report) {
  // Where the build found node and expects the validator.
  const std::string node = GLILVAN_NODE;
  const std::string validator = GLILVAN_GLTF_VALIDATOR;
  if (node.empty() || !std::filesystem::exists(node) || !std::filesystem::exists(validator + "/package.json")) {
    report = "the glTF validator is not installed (node: '" + node + "', package: '" + validator +
             "'); run scripts/setup-test";
    return false;
  }
  const std::string output = (std::filesystem::temp_directory_path() / ("glilvan-validator-" + std::to_string(getpid()))).string();
  std::string command = quoted(node) + " " + quoted(GLILVAN_VALIDATE_SCRIPT) + " " + quoted(validator);
  for (const std::string& file : files) command += " " + quoted(file);
  command += " >" + quoted(output) + " 2>&1";
  const int raw = std::system(command.c_str());
  std::ifstream in(output);
  std::ostringstream text;
  text << in.rdbuf();
  report = text.str();
  std::remove(output.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}
