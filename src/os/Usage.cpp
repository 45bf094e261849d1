/*
 * Joins the parts of a usage error; usage must bring its own final newline.
 */
#include "os/Usage.h"

namespace os {

std::string usageErrorText(const std::string& program, const std::string& error, const std::string& usage) {
  const std::string message = error.empty() ? "" : program + ": " + error + "\n";
  return message + usage + "Try '" + program + " --help'.\n";
}

}  // namespace os
