/*
 * Checks glTF files by passing them to a Node script, once node and the validator package are
 * known to be present, so that a missing install gives its own message.
 */
#include "support/GltfValidator.h"

#include <filesystem>

#include "support/NodeScript.h"

bool validateGltfFiles(const std::vector<std::string>& files, std::string& report) {
  // Where the build expects the validator.
  const std::string validator = GLILVAN_GLTF_VALIDATOR;
  if (!nodeAvailable() || !std::filesystem::exists(validator + "/package.json")) {
    report = "the glTF validator is not installed (node: '" + std::string(GLILVAN_NODE) + "', package: '" + validator +
             "'); run scripts/setup-test";
    return false;
  }
  // The script receives the package directory first, then the files.
  std::vector<std::string> arguments{validator};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return runNodeScript("validate_gltf.js", arguments, report);
}
