#pragma once

#include <string>
#include <vector>

// Whether the node the build found is there to run scripts with.
bool nodeAvailable();

// Runs a node script of tests/support (by file name) with the arguments; output holds what it
// printed on stdout and stderr. True when it exited with status 0.
bool runNodeScript(const std::string& script, const std::vector<std::string>& arguments, std::string& output);

// Where three.js is installed (build/node_modules/three), empty when it is not.
std::string threeJsDirectory();
