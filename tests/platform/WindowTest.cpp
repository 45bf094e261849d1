/*
 * Checks the window layer against real offscreen windows and the message boxes without ever
 * showing one. The fixture makes a new window with its own GL context for each of its tests and
 * afterwards makes the earlier context current again, because other tests draw with that one. The
 * box tests either install a responder or hide the display, and both are settings of the whole
 * process that have to be put back.
 */
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/SdlWindowState.h"
#include "platform/Window.h"
#include "support/OffscreenGl.h"

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;

// A second offscreen window of its own; the shared test context is current again afterwards.
class FreshWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreenGl();
    // Noted before the new window is created, since creation makes the new context current; the
    // tests below call GL without selecting it themselves.
    previousWindow = SDL_GL_GetCurrentWindow();
    previousContext = SDL_GL_GetCurrentContext();
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Offscreen;
    options.visible = false;
    options.title = "GLIlvan";
    // Starts as an error on purpose, so the check for None below proves that a successful creation
    // sets it.
    platform::WindowError error = platform::WindowError::Video;
    window = platform::createWindow(options, error, message);
    ASSERT_NE(window, nullptr) << message;
    EXPECT_EQ(error, platform::WindowError::None);
  }
  // The earlier context is selected last, once the window whose context was current is gone.
  void TearDown() override {
    platform::destroyWindow(window);
    SDL_GL_MakeCurrent(previousWindow, previousContext);
  }

  platform::Window* window = nullptr;
  std::string message;
  SDL_Window* previousWindow = nullptr;
  SDL_GLContext previousContext = nullptr;
};

// The fixture asks for no size, so 640 by 480 is the default of the window options.
TEST_F(FreshWindow, FirstMessageIsTheSizeAndTheClientIsTheWholeSizeWithoutAFrame) {
  platform::WindowMessage first;
  ASSERT_TRUE(platform::pollMessage(*window, first));
  EXPECT_EQ(first.type, platform::MessageType::Size);
  int width = 0, height = 0;
  platform::clientSize(*window, width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

// The limits are minimums, as a driver may give more than was asked for: 15 colour bits are 5 for
// each channel, and a usual 24-bit format passes as well.
TEST_F(FreshWindow, ContextHasDepthAndColourBits) {
  GLint depth = 0, red = 0, green = 0, blue = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  EXPECT_GE(depth, 16);
  EXPECT_GE(red + green + blue, 15);
  // Fixed-function drawing needs the compatibility profile.
  glMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Checks both the title the platform layer reports and the one SDL holds, so the two cannot drift
// apart.
TEST_F(FreshWindow, TitleIsReplaced) {
  EXPECT_EQ(platform::title(*window), "GLIlvan");
  platform::setTitle(*window, "Bone orientation reset.");
  EXPECT_EQ(platform::title(*window), "Bone orientation reset.");
  EXPECT_STREQ(SDL_GetWindowTitle(window->sdlWindow), "Bone orientation reset.");
}

TEST_F(FreshWindow, ReleasingTheContextKeepsTheWindow) {
  platform::releaseContext(*window);
  EXPECT_EQ(window->context, nullptr);
  platform::releaseContext(*window);  // a second release has nothing left to delete
  int width = 0, height = 0;
  platform::clientSize(*window, width, height);
  EXPECT_EQ(width, 640);
}

struct SeenBox {
  std::string caption;
  std::string text;
  BoxButtons buttons = BoxButtons::Ok;
  int calls = 0;
};
// Global because the responder is a plain function with nowhere else to keep what it saw. A test
// clears it first, or the call count would include earlier boxes.
SeenBox seenBox;

BoxAnswer declineEverything(const std::string& caption, const std::string& text, BoxButtons buttons) {
  seenBox.caption = caption;
  seenBox.text = text;
  seenBox.buttons = buttons;
  ++seenBox.calls;
  return BoxAnswer::Cancel;
}

TEST(MessageBox, ResponderAnswersInsteadOfABox) {
  seenBox = {};
  platform::setBoxResponder(declineEverything);
  EXPECT_EQ(platform::showMessageBox(&offscreenGl(), "GLIlvan", "Load the pose?", BoxButtons::OkCancel),
            BoxAnswer::Cancel);
  // The responder is shared by the whole process; left installed, it would go on answering the
  // boxes of later tests.
  platform::setBoxResponder(nullptr);
  EXPECT_EQ(seenBox.calls, 1);
  EXPECT_EQ(seenBox.caption, "GLIlvan");
  EXPECT_EQ(seenBox.text, "Load the pose?");
  EXPECT_EQ(seenBox.buttons, BoxButtons::OkCancel);
}

// Hides the X display for the scope, so no real box can be shown.
class NoDisplay {
 public:
  NoDisplay() {
    // Copied before the variable is removed, because the pointer from getenv may not stay valid.
    // An empty optional records that there was no display, and the destructor then leaves it
    // unset.
    if (const char* display = std::getenv("DISPLAY")) saved = display;
    unsetenv("DISPLAY");
  }
  ~NoDisplay() {
    if (saved) setenv("DISPLAY", saved->c_str(), 1);
  }

 private:
  std::optional<std::string> saved;
};

// With nobody to ask, a question counts as declined, while a notice with only an Ok button is
// simply acknowledged. The text still has to appear, as caption, colon, text and newline.
TEST(MessageBox, WithoutADisplayTheTextGoesToStderrAndNothingIsConfirmed) {
  NoDisplay noDisplay;
  ::testing::internal::CaptureStderr();
  const BoxAnswer confirm = platform::showMessageBox(nullptr, "GLIlvan", "Save the pose?", BoxButtons::OkCancel);
  const BoxAnswer notice = platform::showMessageBox(nullptr, "Error", "Cannot write the pose", BoxButtons::Ok);
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(confirm, BoxAnswer::Cancel);
  EXPECT_EQ(notice, BoxAnswer::Ok);
  EXPECT_NE(output.find("GLIlvan: Save the pose?\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Error: Cannot write the pose\n"), std::string::npos) << output;
}

// The newline is added by debugOutput; the caller passes the bare text.
TEST(DebugOutput, OneLineOnStderr) {
  ::testing::internal::CaptureStderr();
  platform::debugOutput("llvmpipe");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "llvmpipe\n");
}

}  // namespace
