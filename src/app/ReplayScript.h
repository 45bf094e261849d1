#pragma once

#include <string>

#include "model/BoneRoles.h"
#include "platform/Window.h"

// One command of a replay script.
enum class ReplayCommandType {
  Key,
  Char,
  Type,
  ButtonDown,
  ButtonUp,
  Move,
  Shift,
  Ctrl,
  Answer,
  Frame,
  Resize,
  Screenshot,
  State,
  Close,
  Time,
  Apply,
  Wheel,
  Fit,
  Reference,
  Hand,
  Curl
};

struct ReplayCommand {
  ReplayCommandType type = ReplayCommandType::State;
  int virtualKey = 0;        // Key
  std::string text;          // Char (one character), Type, Screenshot, Apply, Fit and Reference (the file)
  bool rightButton = false;  // ButtonDown, ButtonUp
  bool pressed = false;      // Shift, Ctrl: down (true) or up
  int x = 0;                 // ButtonDown, ButtonUp, Move: client position; Resize: width
  int y = 0;                 //   Resize: height
  int count = 1;  // Frame: idle turns; Wheel: notches, positive away from the user; Fit: the person (from 0);
                  // Hand: the shape (a HandShape); Curl: the finger (a Finger)
  platform::BoxAnswer answer = platform::BoxAnswer::Ok;  // Answer
  double value =
      1.0;  // Time: seconds; Apply, Hand: the blend, 0 to 1; Reference: the opacity, 0 to 1; Curl: the curl, 0 to 1
  bool subtree = false;             // Apply: the selected bone and its descendants only
  bool mirror = false;              // Apply: the file's pose mirrored
  bool opacityGiven = false;        // Reference: the opacity was named (else the image keeps the one it has)
  BodySide side = BodySide::Right;  // Hand, Curl: the hand
};

// What one line of a script holds.
struct ReplayLine {
  enum Kind { Skip, Command, Bad };
  Kind kind = Skip;
  ReplayCommand command;  // Command
  std::string error;      // Bad: what is wrong, for "line N: ..."
};

// Parses one line (without its line feed): blank lines and lines starting with '#' are
// skipped, anything else is one command or says what is wrong with it.
ReplayLine parseReplayLine(const std::string& line);
