#include "render/PanelDrawing.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

namespace {

// Whether the panel's GL renderer exists on the current context (made once, shut down with it).
bool rendererStarted = false;

}  // namespace

void startPanelRenderer() {
  if (!rendererStarted) rendererStarted = ImGui_ImplOpenGL2_Init();
  ImGui_ImplOpenGL2_NewFrame();
}

void drawPanel(ImDrawData* drawData) {
  if (drawData != nullptr) ImGui_ImplOpenGL2_RenderDrawData(drawData);
}

void shutDownPanelRenderer() {
  if (!rendererStarted) return;
  ImGui_ImplOpenGL2_Shutdown();
  rendererStarted = false;
}
