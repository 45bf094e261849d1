/*
 * Drives Dear ImGui's OpenGL 2 backend behind one flag: a failed init leaves it false, so the next
 * start tries again and shutdown does nothing.
 */
#include "render/PanelDrawing.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

namespace {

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
