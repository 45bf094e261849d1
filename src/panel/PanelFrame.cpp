#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "state/SceneViewport.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "panel/Panel.h"
#include "panel/PanelLogic.h"
#include "panel/PanelWindow.h"
#include "platform/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

// ImGui needs time to pass between frames; frames run at once for messages come closer.
constexpr float shortestFrameSeconds = 1e-4f;

void mapKeys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = platform::keyTab;
  io.KeyMap[ImGuiKey_LeftArrow] = platform::keyLeft;
  io.KeyMap[ImGuiKey_RightArrow] = platform::keyRight;
  io.KeyMap[ImGuiKey_UpArrow] = platform::keyUp;
  io.KeyMap[ImGuiKey_DownArrow] = platform::keyDown;
  io.KeyMap[ImGuiKey_PageUp] = platform::keyPageUp;
  io.KeyMap[ImGuiKey_PageDown] = platform::keyPageDown;
  io.KeyMap[ImGuiKey_Home] = platform::keyHome;
  io.KeyMap[ImGuiKey_End] = platform::keyEnd;
  io.KeyMap[ImGuiKey_Delete] = platform::keyDelete;
  io.KeyMap[ImGuiKey_Backspace] = platform::keyBackspace;
  io.KeyMap[ImGuiKey_Space] = platform::keySpace;
  io.KeyMap[ImGuiKey_Enter] = platform::keyReturn;
  io.KeyMap[ImGuiKey_Escape] = platform::keyEscape;
  io.KeyMap[ImGuiKey_A] = 'A';
  io.KeyMap[ImGuiKey_C] = 'C';
  io.KeyMap[ImGuiKey_V] = 'V';
  io.KeyMap[ImGuiKey_X] = 'X';
  io.KeyMap[ImGuiKey_Y] = 'Y';
  io.KeyMap[ImGuiKey_Z] = 'Z';
}

float secondsSinceLastFrame(Session& session) {
  const Clock::time_point now = Clock::now();
  const float seconds = std::chrono::duration<float>(now - session.panel.lastFrameTime).count();
  session.panel.lastFrameTime = now;
  return std::max(seconds, shortestFrameSeconds);
}

// Starts an ImGui frame for a client area of width × height and lays the panel out in it.
void beginPanelFrame(Session& session, int width, int height) {
  startPanel(session);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0)));
  io.DeltaTime = secondsSinceLastFrame(session);
  // The text follows the window, so the panel reads alike at any size.
  io.FontGlobalScale = panelScaleFor(width, height);
  ImGui::NewFrame();
  buildPanelWindow(session);
}

}  // namespace

void startPanel(Session& session) {
  if (ImGui::GetCurrentContext() != nullptr) return;
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // The panel's layout is the program's own: nothing is read from or written to a file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  mapKeys(io);
  unsigned char* pixels = nullptr;
  int atlasWidth = 0;
  int atlasHeight = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.IndentSpacing = 10.0f;
  style.ItemSpacing = ImVec2(6.0f, 3.0f);
  style.FramePadding = ImVec2(4.0f, 2.0f);
  session.panel.lastFrameTime = Clock::now();
}

void shutDownPanel() {
  if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
}

void runPanelLogicFrame(Session& session) {
  beginPanelFrame(session, session.viewportWidth, session.viewportHeight);
  ImGui::EndFrame();
}

ImDrawData* buildPanelFrame(Session& session, int width, int height) {
  beginPanelFrame(session, width, height);
  ImGui::Render();
  return ImGui::GetDrawData();
}
