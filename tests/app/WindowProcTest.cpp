/*
 * Drives window sizing, message dispatch and scene setup on an offscreen OpenGL context and checks
 * the session and GL state they leave behind. Each test calls offscreenGl first, because the
 * matrix, viewport and texture queries need a current context. The scene tests empty the model
 * list, put freshly written archive bytes into the session and call initScene. Where that
 * succeeds, they release the draw lists and the status font before they end.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/Frame.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "render/DrawLists.h"
#include "state/ModelGl.h"
#include "tools/SampleCharacter.h"
#include "support/OffscreenGl.h"

namespace {

using WindowProcTest = ShellTest;

// OpenGL returns the matrix column by column, so elements 0, 5 and 10 lie on its diagonal.
std::array<double, 16> projectionMatrix() {
  std::array<double, 16> m{};
  glGetDoublev(GL_PROJECTION_MATRIX, m.data());
  return m;
}

std::array<int, 4> viewport() {
  std::array<int, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}

TEST_F(WindowProcTest, ResizeSetsTheViewportAndAPerspectiveOfItsAspect) {
  offscreenGl();
  resizeViewport(session(), 400, 200);
  EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 400, 200}));
  EXPECT_EQ(session().viewportWidth, 400);
  EXPECT_EQ(session().viewportHeight, 200);
  // Half of a 45 degree vertical field of view is 22.5 degrees, so f is about 2.414. At 400 by 200
  // the aspect is 2, which makes m[0] about 1.207 and leaves m[5] at f. A near plane of 0.5 and a
  // far plane of 200 make m[10] about -1.005.
  const double f = 1.0 / std::tan(22.5 * std::numbers::pi / 180.0);
  const std::array<double, 16> m = projectionMatrix();
  EXPECT_NEAR(m[0], f / 2.0, 1e-6);
  EXPECT_NEAR(m[5], f, 1e-6);
  EXPECT_NEAR(m[10], -(200.0 + 0.5) / (200.0 - 0.5), 1e-6);
  // Were the projection mode left on, later model and camera transforms would be multiplied into
  // the projection.
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(WindowProcTest, AnEmptyClientAreaKeepsTheLastProjection) {
  offscreenGl();
  resizeViewport(session(), 640, 480);
  const std::array<double, 16> before = projectionMatrix();
  // A width or height of zero has no usable aspect. Each of these sizes is still stored in the
  // session, while the projection stays that of 640 by 480.
  for (const auto& [width, height] : {std::pair{640, 0}, std::pair{0, 480}, std::pair{0, 0}}) {
    resizeViewport(session(), width, height);
    EXPECT_EQ(session().viewportWidth, width);
    EXPECT_EQ(session().viewportHeight, height);
    EXPECT_EQ(projectionMatrix(), before) << width << " by " << height;
  }
}

TEST_F(WindowProcTest, MessagesReachTheirHandlersAndReturnWhatTheyShould) {
  platform::Window& window = offscreenGl(320, 240);
  platform::WindowMessage message;
  message.type = platform::MessageType::Char;
  message.character = 'w';
  EXPECT_EQ(windowProc(session(), window, message), 0);
  EXPECT_TRUE(session().interaction.wireframe);
  // Starting from an empty message keeps the fields of the last one out of this one.
  message = {};
  message.type = platform::MessageType::KeyDown;
  message.virtualKey = platform::keyF1;
  EXPECT_EQ(windowProc(session(), window, message), 0);
  message = {};
  message.type = platform::MessageType::ButtonDown;
  message.rightButton = true;
  message.x = 30;
  message.y = 40;
  EXPECT_EQ(windowProc(session(), window, message), 1);
  EXPECT_TRUE(session().interaction.dragging);
  EXPECT_TRUE(session().interaction.dragStartedWithRight);
  // From here to the release the same message is reused without clearing, so y stays 40 and
  // rightButton stays true; only the type, x and the held keys change.
  message.type = platform::MessageType::MouseMove;
  message.x = 40;
  message.keys = {true, true, false};  // the left button joined: the distance changes
  EXPECT_EQ(windowProc(session(), window, message), 1);
  // With both buttons held, the move of 10 pixels must not turn the camera, yet the remembered
  // position still advances from 30 to 40.
  EXPECT_EQ(session().interaction.cameraYaw, 0.0);
  EXPECT_EQ(session().interaction.lastMouseX, 40);
  message.type = platform::MessageType::ButtonUp;
  EXPECT_EQ(windowProc(session(), window, message), 1);
  EXPECT_FALSE(session().interaction.dragging);
  message = {};
  message.type = platform::MessageType::Paint;
  EXPECT_EQ(windowProc(session(), window, message), 1);
  // The size message takes the client size from the window itself.
  message.type = platform::MessageType::Size;
  EXPECT_EQ(windowProc(session(), window, message), 1);
  int width = 0, height = 0;
  // The expected size is asked of the window rather than taken as 320 by 240, so the test holds
  // for whatever size the window really has.
  platform::clientSize(window, width, height);
  EXPECT_EQ(session().viewportWidth, width);
  EXPECT_EQ(session().viewportHeight, height);
  EXPECT_FALSE(session().windowDestroyed);
}

// 32 bones, each with one triangle, under a root.
ArchiveDescription thirtyTwoBones() {
  ArchiveDescription d;
  d.bones.resize(32);
  for (int i = 1; i < 32; ++i) {
    BoneDescription& bone = d.bones[static_cast<size_t>(i)];
    // Bone 0 keeps its defaults as the root and each later bone hangs off the one before, giving a
    // chain 31 levels deep.
    bone.parent = i - 1;
    bone.length = 10;
    bone.hasMesh = true;
    bone.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}};
    Primitive triangle;
    triangle.code = opaqueTriangleCode;
    // Offsets count bytes at 8 bytes a vertex, so 0, 8 and 16 name the three vertices above.
    triangle.vertexOffsets[1] = 8;
    triangle.vertexOffsets[2] = 16;
    bone.groups = {{triangle}};
  }
  d.palettes.resize(4);
  d.imageUnitsWide = 1;
  d.imageRows = 4;
  // One unit by 4 rows at 2 bytes a unit takes 8 bytes.
  d.image.assign(8, 0x11);
  return d;
}

TEST_F(WindowProcTest, InitSceneBuildsTheModelAndSelectsItsRoot) {
  offscreenGl();
  session().models.clear();
  // Clearing the models destroyed what both pointers referred to. They are set to null and the
  // index to a wrong 7, so the values checked below must come from initScene.
  session().interaction.currentModel = nullptr;
  session().interaction.selectedBone = nullptr;
  session().interaction.selectedBoneIndex = 7;
  session().archiveBytes = writeArchive(thirtyTwoBones());
  std::string error;
  ASSERT_TRUE(initScene(session(), 500, 300, error)) << error;
  ASSERT_EQ(session().models.size(), 1u);
  EXPECT_EQ(session().interaction.currentModel, &session().models.front());
  EXPECT_EQ(session().interaction.currentModelIndex, 0);
  EXPECT_EQ(session().interaction.selectedBone, &session().models.front().bone(0));
  EXPECT_EQ(session().interaction.selectedBoneIndex, 0);
  EXPECT_EQ(session().models.front().name, "Ilvan");
  EXPECT_EQ(session().viewportWidth, 500);
  EXPECT_EQ(session().viewportHeight, 300);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  for (const Bone& bone : session().models.front().bones) {
    EXPECT_NE(boneListsOf(session().models.front(), session().sceneGl.front(), bone), 0u) << "compiled once, here";
  }
  releaseDrawLists(session().sceneGl.front());
  setStatusFont({});
  session().archiveBytes.clear();
}

// An image job opens model after model on one context: each build gives back the textures of
// the one before, so a long job does not fill the GL's memory with them.
TEST_F(WindowProcTest, InitSceneAgainDeletesTheTexturesOfTheModelBefore) {
  offscreenGl();
  session().models.clear();
  session().archiveBytes = writeArchive(sampleCharacter());
  std::string error;
  ASSERT_TRUE(initScene(session(), 640, 480, error)) << error;
  // This has to be a copy, because the second initScene changes the scene's own list and the old
  // names are still needed afterwards.
  const std::vector<uint32_t> first = session().sceneGl.front().textures;
  ASSERT_FALSE(first.empty());
  for (const uint32_t name : first) EXPECT_TRUE(glIsTexture(name));
  ASSERT_TRUE(initScene(session(), 640, 480, error)) << error;
  for (const uint32_t name : first) {
    const auto& now = session().sceneGl.front().textures;
    // GL may hand out a freed name again, so an old name that the new model also holds is rightly
    // alive. Only names absent from the new list must be gone.
    if (std::find(now.begin(), now.end(), name) == now.end()) {
      EXPECT_FALSE(glIsTexture(name)) << name;
    }
  }
  for (const uint32_t name : session().sceneGl.front().textures) EXPECT_TRUE(glIsTexture(name));
  releaseDrawLists(session().sceneGl.front());
  setStatusFont({});
  session().archiveBytes.clear();
}

TEST_F(WindowProcTest, InitSceneRefusesADamagedArchiveWithAReason) {
  offscreenGl();
  session().models.clear();
  session().interaction.currentModel = nullptr;
  std::vector<uint8_t> bytes = writeArchive(thirtyTwoBones());
  // The section table still gives the full extent, so the sections now run past the end of the
  // bytes.
  bytes.resize(bytes.size() / 2);
  session().archiveBytes = bytes;
  std::string error;
  EXPECT_FALSE(initScene(session(), 640, 480, error));
  EXPECT_FALSE(error.empty());
  // A refusal must leave neither a half-built model in the list nor a selection pointing at one.
  EXPECT_TRUE(session().models.empty());
  EXPECT_EQ(session().interaction.currentModel, nullptr);
  session().archiveBytes.clear();
}

}  // namespace
