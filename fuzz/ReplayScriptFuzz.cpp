// Feeds arbitrary bytes to the replay-script parser as a script, line by line as the replay
// reads it: every line is skipped, one command whose values lie in the ranges the program
// handles, or refused with a message.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ReplayScript.h"
#include "model/FingerRoles.h"
#include "posing/HandShapes.h"

namespace {

// Stops the run as a crash, so libFuzzer keeps the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

void checkCommand(const ReplayCommand& c) {
  switch (c.type) {
    case ReplayCommandType::Key: require(inRange(c.virtualKey, 1, 254)); break;
    case ReplayCommandType::Char: require(c.text.size() == 1 && printable(c.text)); break;
    case ReplayCommandType::Type: require(!c.text.empty() && printable(c.text)); break;
    case ReplayCommandType::ButtonDown:
    case ReplayCommandType::ButtonUp:
    case ReplayCommandType::Move: require(inRange(c.x, -32768, 32767) && inRange(c.y, -32768, 32767)); break;
    case ReplayCommandType::Frame: require(c.count >= 1); break;
    case ReplayCommandType::Resize: require(c.x >= 0 && c.y >= 0); break;
    case ReplayCommandType::Hand:
    case ReplayCommandType::Curl:
      require((c.side == BodySide::Left || c.side == BodySide::Right) && c.value >= 0.0 && c.value <= 1.0 &&
              inRange(c.count, 0, (c.type == ReplayCommandType::Hand ? handShapeCount : fingerCount) - 1));
      break;
    case ReplayCommandType::Screenshot:
      require(!c.text.empty() && !blank(c.text.front()) && !blank(c.text.back()));
      break;
    default: break;
  }
}

void checkLine(const std::string& text) {
  const ReplayLine line = parseReplayLine(text);
  switch (line.kind) {
    case ReplayLine::Skip: require(line.error.empty()); break;
    case ReplayLine::Command:
      require(line.error.empty());
      checkCommand(line.command);
      break;
    case ReplayLine::Bad: require(!line.error.empty()); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    checkLine(script.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
