#include "app/ReplayRunner.h"

#include <cstdint>
#include <string>
#include <vector>

#include "actions/HandPosing.h"
#include "actions/MotionTime.h"
#include "actions/KeypointFitEdit.h"
#include "actions/PoseFileApply.h"
#include "actions/ReferenceImage.h"
#include "app/Frame.h"
#include "app/MainLoop.h"
#include "app/ReplayScript.h"
#include "app/ReplayState.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "os/PngFile.h"
#include "os/Termination.h"
#include "platform/Window.h"

namespace {

// The answer the script gives the next box, and the boxes shown since the last state line: the
// box responder is a plain function, which reaches them here.
platform::BoxAnswer scriptAnswer = platform::BoxAnswer::Ok;
std::vector<AnsweredBox> answeredBoxes;

platform::BoxAnswer answerBox(const std::string& caption, const std::string& text, platform::BoxButtons buttons) {
  // A box with only OK can be answered with nothing else.
  const platform::BoxAnswer answer = buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok : scriptAnswer;
  answeredBoxes.push_back({caption, text, answer == platform::BoxAnswer::Ok ? "ok" : "cancel"});
  return answer;
}

// The script's view of the input devices and of the window, kept between lines.
struct ReplayInput {
  platform::KeyStates keys;
  PresentedFrame lastFrame;  // the last presented frame as read back
  bool frameUnread = false;  // a frame was presented after lastFrame was read
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  int pointerX = 0;  // where the last button or move put the pointer
  int pointerY = 0;
};

// A presented frame is read back only when something needs its pixels: a screenshot, or a
// command that would change what the surface shows or how it is read (a click's pick draws
// into its pixel, a resize changes the viewport the read takes its size from). Frames with
// none of these between them cost no read.
void readFrameIfUnread(Session& session, ReplayInput& input) {
  if (!input.frameUnread) return;
  readPresentedFrame(session, input.lastFrame);
  input.frameUnread = false;
}

platform::WindowMessage messageOf(platform::MessageType type) {
  platform::WindowMessage message;
  message.type = type;
  return message;
}

// A keyboard types no printable character while Ctrl is held, so neither does the script.
void sendCharacters(Session& session, const std::string& text, const ReplayInput& input) {
  if (input.keys.ctrl) return;
  for (char c : text) {
    platform::WindowMessage message = messageOf(platform::MessageType::Char);
    message.character = static_cast<unsigned char>(c);
    windowProc(session, *session.window, message);
  }
}

void sendButton(Session& session, const ReplayCommand& command, ReplayInput& input) {
  readFrameIfUnread(session, input);
  const bool down = command.type == ReplayCommandType::ButtonDown;
  (command.rightButton ? input.keys.rightButton : input.keys.leftButton) = down;
  platform::WindowMessage message =
      messageOf(down ? platform::MessageType::ButtonDown : platform::MessageType::ButtonUp);
  message.rightButton = command.rightButton;
  message.x = input.pointerX = command.x;
  message.y = input.pointerY = command.y;
  message.keys = input.keys;
  windowProc(session, *session.window, message);
}

void sendMove(Session& session, const ReplayCommand& command, ReplayInput& input) {
  platform::WindowMessage message = messageOf(platform::MessageType::MouseMove);
  message.x = input.pointerX = command.x;
  message.y = input.pointerY = command.y;
  message.keys = input.keys;
  windowProc(session, *session.window, message);
}

void sendWheel(Session& session, int notches, const ReplayInput& input) {
  platform::WindowMessage message = messageOf(platform::MessageType::MouseWheel);
  message.x = input.pointerX;
  message.y = input.pointerY;
  message.wheelSteps = notches;
  message.keys = input.keys;
  windowProc(session, *session.window, message);
}

// Ctrl down or up, as a keyboard reports it: with the pointer where it is.
void sendKeyState(Session& session, const ReplayInput& input) {
  platform::WindowMessage message = messageOf(platform::MessageType::KeyState);
  message.x = input.pointerX;
  message.y = input.pointerY;
  message.keys = input.keys;
  windowProc(session, *session.window, message);
}

void runFrames(Session& session, int count, ReplayInput& input) {
  for (int turn = 0; turn < count; ++turn) {
    if (!runIdleTurn(session)) return;
    input.frameUnread = true;
  }
}

// Carries out one command. Returns "" or what went wrong; status is the exit status then.
std::string execute(Session& session, const ReplayCommand& command, ReplayInput& input, std::ostream& out,
                    int& status) {
  switch (command.type) {
    case ReplayCommandType::Key: {
      platform::WindowMessage message = messageOf(platform::MessageType::KeyDown);
      message.virtualKey = command.virtualKey;
      message.keys = input.keys;
      windowProc(session, *session.window, message);
      break;
    }
    case ReplayCommandType::Char:
    case ReplayCommandType::Type: sendCharacters(session, command.text, input); break;
    case ReplayCommandType::ButtonDown:
    case ReplayCommandType::ButtonUp: sendButton(session, command, input); break;
    case ReplayCommandType::Move: sendMove(session, command, input); break;
    case ReplayCommandType::Shift: input.keys.shift = command.pressed; break;
    case ReplayCommandType::Ctrl:
      input.keys.ctrl = command.pressed;
      sendKeyState(session, input);
      break;
    case ReplayCommandType::Answer: scriptAnswer = command.answer; break;
    case ReplayCommandType::Frame: runFrames(session, command.count, input); break;
    case ReplayCommandType::Resize:
      // The offscreen surface keeps the size it was made with, so the window cannot report
      // a new client size: the size message's work is done with the script's size, which
      // must fit in the surface for the frames to be read back whole.
      if (command.x > input.surfaceWidth || command.y > input.surfaceHeight) {
        status = 2;
        return "resize: the offscreen window is " + std::to_string(input.surfaceWidth) + " by " +
               std::to_string(input.surfaceHeight) + "; W and H must not exceed that";
      }
      readFrameIfUnread(session, input);
      resizeViewport(session, command.x, command.y);
      break;
    case ReplayCommandType::Screenshot: {
      readFrameIfUnread(session, input);
      if (input.lastFrame.rgba.empty()) {
        status = 2;
        return "screenshot: no frame to write (none drawn yet, or the window has no area)";
      }
      std::string error;
      if (!os::writePng(command.text, input.lastFrame.width, input.lastFrame.height, input.lastFrame.rgba.data(),
                        error)) {
        status = 1;
        return "screenshot: " + error;
      }
      break;
    }
    case ReplayCommandType::State:
      out << replayStateJson(session, answeredBoxes) << '\n' << std::flush;
      answeredBoxes.clear();
      break;
    case ReplayCommandType::Close: windowProc(session, *session.window, messageOf(platform::MessageType::Close)); break;
    case ReplayCommandType::Time: setMotionTime(session, command.value); break;
    case ReplayCommandType::Apply:
      applyPoseFileEdit(session, command.text, command.subtree, command.mirror, command.value);
      break;
    case ReplayCommandType::Wheel: sendWheel(session, command.count, input); break;
    case ReplayCommandType::Fit: fitKeypointsEdit(session, command.text, command.count); break;
    case ReplayCommandType::Reference:
      if (loadReferenceImageEdit(session, command.text) && command.opacityGiven) {
        setReferenceOpacity(session, static_cast<float>(command.value));
      }
      break;
    case ReplayCommandType::Hand:
      applyHandShapeEdit(session, command.side, static_cast<HandShape>(command.count), command.value);
      break;
    case ReplayCommandType::Curl:
      curlFingerEdit(session, command.side, static_cast<Finger>(command.count), command.value);
      break;
  }
  return "";
}

}  // namespace

void installReplayBoxResponder() {
  scriptAnswer = platform::BoxAnswer::Ok;
  answeredBoxes.clear();
  platform::setBoxResponder(answerBox);
}

int runReplayScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err) {
  ReplayInput input;
  platform::clientSize(*session.window, input.surfaceWidth, input.surfaceHeight);
  std::string text;
  for (int lineNumber = 1; !session.windowDestroyed && !os::terminationRequested() && std::getline(script, text);
       ++lineNumber) {
    const ReplayLine line = parseReplayLine(text);
    if (line.kind == ReplayLine::Skip) continue;
    int status = 2;
    std::string error = line.kind == ReplayLine::Bad ? line.error : execute(session, line.command, input, out, status);
    if (!error.empty()) {
      err << "glilvan-replay: line " << lineNumber << ": " << error << '\n';
      return status;
    }
  }
  if (!session.windowDestroyed) windowProc(session, *session.window, messageOf(platform::MessageType::Close));
  return 0;
}
