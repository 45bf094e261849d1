#pragma once

#include <string>
#include <vector>

struct Session;

// One message box as the replay answered it.
struct AnsweredBox {
  std::string caption;
  std::string text;
  std::string answer;  // "ok" or "cancel"
};

// The program's state as one line of JSON: window, selection, camera, clip plane, toggles,
// drag, IK values, the current model's pose, the last frame's status lines and the boxes
// given. Numbers read back as the same doubles; non-finite ones are null.
std::string replayStateJson(Session& session, const std::vector<AnsweredBox>& boxes);
