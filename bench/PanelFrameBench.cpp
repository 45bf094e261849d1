// The posing panel's cost: a normal frame of the sample character at 640 × 480 with the panel
// shown (its start layout: bones, selected bone) against the same frame with it hidden, and
// the panel's handling of one mouse move over it (an ImGui frame without drawing) against
// that hidden frame, all measured in the same run. Frames end with glFinish, so the time is
// the GL work done.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "app/Frame.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "support/SampleScene.h"

namespace {

constexpr int floorFrames = 50;

enum class Case { Hidden, Shown, MouseMoveOverPanel };

const char* caseName(Case c) {
  switch (c) {
    case Case::Hidden: return "frame, panel hidden";
    case Case::Shown: return "frame, panel shown";
    case Case::MouseMoveOverPanel: return "mouse move over the panel";
  }
  return "";
}

void setUpScene(bool panelVisible) {
  session().interaction = InteractionState{};
  session().interaction.currentModel = &session().models.front();
  session().interaction.selectedBone = &session().models.front().bone(0);
  session().interaction.cameraPitch = 20.0;
  session().interaction.panelVisible = panelVisible;
}

void frameWithPanel(bool panelVisible) {
  session().interaction.panelVisible = panelVisible;
  renderFrame(session());
  glFinish();
}

// Moves the pointer up and down the panel's bone tree, so that hover changes each time.
void mouseMoveOverPanel() {
  static int step = 0;
  platform::WindowMessage move;
  move.type = platform::MessageType::MouseMove;
  move.x = 500;
  move.y = 80 + (step++ % 8) * 16;
  windowProc(session(), *session().window, move);
}

// Milliseconds per frame with the panel hidden, measured now.
double hiddenFrameMilliseconds() {
  frameWithPanel(false);
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < floorFrames; ++frame) frameWithPanel(false);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / floorFrames;
}

void BM_Panel(benchmark::State& state) {
  startSampleScene("PanelFrameBench");
  const Case c = static_cast<Case>(state.range(0));
  setUpScene(c != Case::Hidden);
  const double floorMs = hiddenFrameMilliseconds();
  std::function<void()> work = [c] { frameWithPanel(c == Case::Shown); };
  if (c == Case::MouseMoveOverPanel) {
    frameWithPanel(true);  // the panel's layout, which the move is tested against
    work = mouseMoveOverPanel;
  }
  work();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) work();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  state.counters["hiddenFrameMs"] = floorMs;
  state.counters["vsHiddenFrame"] = ms / floorMs;
  state.SetLabel(caseName(c));
}

BENCHMARK(BM_Panel)
    ->ArgName("case")
    ->DenseRange(static_cast<int>(Case::Hidden), static_cast<int>(Case::MouseMoveOverPanel))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
