/*
 * Runs Node scripts through the shell for the tests: every part of the command is quoted, the
 * output goes to a temporary file, and that file is read back and deleted.
 */
#include "support/NodeScript.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A quote inside the text closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool nodeAvailable() {
  const std::string node = GLILVAN_NODE;
  return !node.empty() && std::filesystem::exists(node);
}

bool runNodeScript(const std::string& script, const std::vector<std::string>& arguments, std::string& output) {
  // The process id keeps test programs running at the same time from sharing a capture file.
  const std::string capture =
      (std::filesystem::temp_directory_path() / ("glilvan-node-" + std::to_string(getpid()))).string();
  std::string command = quoted(GLILVAN_NODE) + " " + quoted(std::string(GLILVAN_SUPPORT_DIR) + "/" + script);
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += " >" + quoted(capture) + " 2>&1";
  const int raw = std::system(command.c_str());
  std::ifstream in(capture);
  std::ostringstream text;
  text << in.rdbuf();
  output = text.str();
  std::remove(capture.c_str());
  // A shell ended by a signal counts as failure too.
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

std::string threeJsDirectory() {
  const std::string three = GLILVAN_THREE_JS;
  return std::filesystem::exists(three + "/package.json") ? three : std::string();
}
