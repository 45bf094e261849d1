/*
 * Draws the animation controls with ImGui and turns what the user does into calls on the session.
 * Values are read from the session each time it runs; the time and frame rate are edited in local
 * copies and handed to their setters only on a change, while the loop box writes its flag
 * directly.
 */
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "actions/KeyEdits.h"
#include "actions/Motion.h"
#include "actions/MotionFiles.h"
#include "actions/MotionTime.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

void animationSection(Session& session) {
  const PoseKeys& keys = currentKeys(session);
  const double start = 0.0;
  // At least one second, so that the slider has a length and the division for the marks is never
  // by zero: a last key at 0.4 gives 1.0, one at 2.5 gives 2.5.
  const double end = std::max(keys.times.empty() ? 0.0 : keys.times.back(), 1.0);
  double time = session.motion.time;
  ImGui::SetNextItemWidth(-1.0f);
  if (ImGui::SliderScalar("##time", ImGuiDataType_Double, &time, &start, &end, "%.3f s")) setMotionTime(session, time);
  // The keys as marks under the time slider.
  const ImVec2 low = ImGui::GetItemRectMin();
  const ImVec2 high = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const double key : keys.times) {
    // The key's share of the slider's width: with end 2.0 and a slider from 100 to 300, a key at
    // 0.5 lands at 150.
    const float x = low.x + static_cast<float>(key / end) * (high.x - low.x);
    draw->AddLine({x, high.y - 4.0f}, {x, high.y}, IM_COL32(255, 220, 80, 255), 2.0f);
  }
  ImGui::Text("%d keys", keyCount(keys));
  double framesPerSecond = session.motion.framesPerSecond;
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 5.0f);
  if (ImGui::InputDouble("frames a second", &framesPerSecond, 0.0, 0.0, "%.0f"))
    setFramesPerSecond(session, framesPerSecond);
  ImGui::SameLine();
  ImGui::Checkbox("loop", &session.motion.loop);
  if (ImGui::Button("|<")) jumpToNeighbourKey(session, -1);
  ImGui::SameLine();
  if (ImGui::Button("<")) stepMotionTime(session, -1);
  ImGui::SameLine();
  if (ImGui::Button(session.motion.playing ? "Pause" : "Play")) togglePlaying(session);
  ImGui::SameLine();
  if (ImGui::Button(">")) stepMotionTime(session, 1);
  ImGui::SameLine();
  if (ImGui::Button(">|")) jumpToNeighbourKey(session, 1);
  if (ImGui::Button("Set key (k)")) setKeyAtCurrentTime(session);
  ImGui::SameLine();
  if (ImGui::Button("Delete key")) removeKeyAtCurrentTime(session);
  if (ImGui::Button("Save motion")) saveMotion(session);
  ImGui::SameLine();
  if (ImGui::Button("Load motion")) loadMotion(session);
}
