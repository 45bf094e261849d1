#include <imgui.h>
#include <imgui_internal.h>

#include "state/InteractionState.h"
#include "panel/Panel.h"
#include "panel/PanelLogic.h"
#include "panel/PanelSections.h"
#include "platform/Window.h"
#include "state/Session.h"

namespace {


void giveMouse(ImGuiIO& io, const platform::WindowMessage& message) {
  io.MousePos = ImVec2(static_cast<float>(message.x), static_cast<float>(message.y));
  io.MouseDown[0] = message.keys.leftButton;
  io.MouseDown[1] = message.keys.rightButton;
  io.KeyShift = message.keys.shift;
  io.KeyCtrl = message.keys.ctrl;
}

// The mouse message as ImGui sees it; true when ImGui wants the mouse (the pointer is over
// the panel, or a press that began on it is held).
bool mouseOverPanel(Session& session, ImGuiIO& io, const platform::WindowMessage& message) {
  giveMouse(io, message);
  if (message.type == platform::MessageType::MouseWheel) io.MouseWheel += static_cast<float>(message.wheelSteps);
  runPanelLogicFrame(session);
  return io.WantCaptureMouse;
}

// Whether a text field (or a number being typed) has the keyboard. ImGui's own flag for it
// lags a frame behind the click that gave it the keyboard, so the field's state is asked.
bool textFieldHasKeyboard() {
  const ImGuiID active = ImGui::GetActiveID();
  return active != 0 && ImGui::GetInputTextState(active) != nullptr;
}

bool isFunctionKey(int virtualKey) { return virtualKey >= platform::keyF1 && virtualKey < platform::keyF1 + 12; }

// A key press for a text field: down for one frame and up for the next, so that the same
// key pressed again is a new press.
void pressKey(Session& session, ImGuiIO& io, const platform::WindowMessage& message) {
  io.KeyShift = message.keys.shift;
  io.KeyCtrl = message.keys.ctrl;
  io.KeysDown[message.virtualKey] = true;
  runPanelLogicFrame(session);
  io.KeysDown[message.virtualKey] = false;
  runPanelLogicFrame(session);
}

}  // namespace

bool panelTakesMessage(Session& session, const platform::WindowMessage& message) {
  if (!session.interaction.panelVisible || session.interaction.currentModel == nullptr) return false;
  startPanel(session);
  ImGuiIO& io = ImGui::GetIO();
  const int button = message.rightButton ? 1 : 0;
  switch (message.type) {
    case platform::MessageType::MouseMove:
    case platform::MessageType::MouseWheel: return mouseOverPanel(session, io, message);
    case platform::MessageType::ButtonDown:
      return session.panel.pressTaken[button] = mouseOverPanel(session, io, message);
    case platform::MessageType::ButtonUp: {
      mouseOverPanel(session, io, message);
      const bool taken = session.panel.pressTaken[button];
      session.panel.pressTaken[button] = false;
      return taken;
    }
    case platform::MessageType::Char:
      if (!textFieldHasKeyboard()) return false;
      // No character comes while Ctrl is held, and ImGui types none with Ctrl down.
      io.KeyCtrl = false;
      io.AddInputCharacter(static_cast<unsigned>(message.character));
      runPanelLogicFrame(session);
      return true;
    case platform::MessageType::KeyDown:
      if (!textFieldHasKeyboard() || isFunctionKey(message.virtualKey) || message.virtualKey <= 0 ||
          message.virtualKey >= static_cast<int>(sizeof io.KeysDown / sizeof io.KeysDown[0])) {
        return false;
      }
      pressKey(session, io, message);
      return true;
    default: return false;
  }
}

void releasePanel(Session& session) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  io.MouseDown[0] = io.MouseDown[1] = false;
  session.panel.pressTaken[0] = session.panel.pressTaken[1] = false;
  runPanelLogicFrame(session);
  // A number being typed keeps its field without the button; ImGui reports no release of
  // a field cleared between frames, so its edit is ended here.
  if (ImGui::GetActiveID() != 0) {
    ImGui::ClearActiveID();
    endAngleEdit(session);
  }
}
