#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/SafeFileRead.h"
#include "os/ChildWatch.h"
#include "platform/SdlWindowState.h"
#include "os/Termination.h"
#include "platform/Window.h"
#include "support/OffscreenGl.h"

namespace {

// The handlers stay installed in the process that installs them, so each test runs them in
// a process of its own: the statement ends that process with passed or failed.
constexpr int passed = 3;
constexpr int failed = 1;

class TerminationTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Waits as a stuck program would, without ending early when a signal interrupts the sleep.
void stayBusy(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int boxesAnswered = 0;
platform::BoxAnswer answerOk(const std::string&, const std::string&, platform::BoxButtons) {
  ++boxesAnswered;
  return platform::BoxAnswer::Ok;
}

// SIGTERM, SIGINT and SIGHUP: one Close before the messages already pending, every box from
// then on declined without being shown, and a file read stopped.
int signalGivesOneCloseAndDeclinesBoxes(int signal) {
  os::installTerminationHandlers();
  platform::Window& window = offscreenGl();
  platform::WindowMessage message;
  while (platform::pollMessage(window, message)) {
  }
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window.sdlWindow);
  key.key.keysym.sym = SDLK_F2;
  SDL_PushEvent(&key);
  platform::setBoxResponder(answerOk);
  if (os::terminationRequested() || std::raise(signal) != 0 || !os::terminationRequested()) return failed;
  if (!platform::pollMessage(window, message) || message.type != platform::MessageType::Close) return failed;
  if (!platform::pollMessage(window, message) || message.type != platform::MessageType::KeyDown) return failed;
  if (platform::pollMessage(window, message)) return failed;
  // With a termination requested, waiting returns at once.
  platform::waitForMessage(window, 60000);
  const bool declined =
      platform::showMessageBox(&window, "GLIlvan", "Save to Ilvan.txt?", platform::BoxButtons::OkCancel) ==
          platform::BoxAnswer::Cancel &&
      platform::showMessageBox(&window, "Error", "Could not save", platform::BoxButtons::Ok) == platform::BoxAnswer::Ok;
  if (!declined || boxesAnswered != 0) return failed;
  // A long read stops at its next piece.
  std::vector<uint8_t> bytes;
  std::string error;
  const FileReadResult read = readRegularFile("/proc/self/exe", gltfModelFileLimit, bytes, error);
  return read == FileReadResult::Refused && error == "reading /proc/self/exe was stopped by a termination signal"
             ? passed
             : failed;
}

TEST_F(TerminationTest, EachSignalGivesOneCloseFirstDeclinesEveryLaterBoxAndStopsReads) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(std::_Exit(signalGivesOneCloseAndDeclinesBoxes(signal)), ::testing::ExitedWithCode(passed), "");
  }
}

// A program still busy 0.75 s after the signal ends with status 0, and the file it was
// writing goes with it.
TEST_F(TerminationTest, AProgramThatDoesNotEndInTimeIsEndedAndItsFileInProgressRemoved) {
  // The process of the statement must see this process's file name: a forked copy does.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::filesystem::path temporary =
      std::filesystem::temp_directory_path() / ("glilvan-progress-" + std::to_string(getpid()));
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const auto stuck = [&] {
    os::installTerminationHandlers();
    os::setFileInProgress(temporary.string());
    std::raise(SIGTERM);
    stayBusy(std::chrono::seconds(20));
    std::_Exit(failed);
  };
  EXPECT_EXIT(stuck(), ::testing::ExitedWithCode(0), "ending at once: the termination signal was not acted on in time");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  std::filesystem::remove(temporary);
}

// What a box's helper process must do: end by a termination signal of its own (Ctrl-C
// reaches every process of the terminal's group) without it counting for the program, and be
// killed when the program gets one.
int watchedChildEnds(bool signalTheChild) {
  os::installTerminationHandlers();
  int ready[2];
  if (pipe(ready) != 0) return failed;
  os::beginChildWatch();
  const pid_t child = fork();
  if (child == 0) {
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(failed);
    stayBusy(std::chrono::seconds(20));
    _exit(failed);
  }
  char byte = 0;
  if (child < 0 || read(ready[0], &byte, 1) != 1) return failed;
  kill(signalTheChild ? child : getpid(), SIGTERM);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  os::endChildWatch();
  if (!WIFSIGNALED(status)) return failed;
  if (signalTheChild) return WTERMSIG(status) == SIGTERM && !os::terminationRequested() ? passed : failed;
  return WTERMSIG(status) == SIGKILL && os::terminationRequested() ? passed : failed;
}

TEST_F(TerminationTest, ABoxHelperProcessEndsByItsOwnSignalAndIsKilledByTheProgramsOne) {
  EXPECT_EXIT(std::_Exit(watchedChildEnds(true)), ::testing::ExitedWithCode(passed), "");
  EXPECT_EXIT(std::_Exit(watchedChildEnds(false)), ::testing::ExitedWithCode(passed), "");
}

}  // namespace
