#include "os/Termination.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "os/ChildWatch.h"

// Everything the signal handlers touch is a lock-free atomic or a plain buffer guarded by
// one, and they call only async-signal-safe functions.
namespace os {

namespace {

constexpr int terminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Time from the first termination signal to the forced ending.
constexpr long forcedEndNanoseconds = 750'000'000;

std::atomic<bool> requested{false};
std::atomic<int> forcedEndStatus{0};
std::atomic<bool> exiting{false};
timer_t forcedEndTimer{};
bool forcedEndTimerMade = false;

// The file in progress; its name is only read while inProgressSet holds.
char inProgressPath[PATH_MAX];
std::atomic<bool> inProgressSet{false};

// A watched child writes its own pid into this pipe, so that a handler can find it without
// waiting; the read end does not block.
int childPipe[2] = {-1, -1};
std::atomic<bool> watchingChildren{false};
std::atomic<pid_t> watchedChild{0};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

// Takes the pids the watched children have written so far; the last one is the live one.
void collectWatchedChildren() {
  pid_t pid = 0;
  while (read(childPipe[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) watchedChild = pid;
}

void killWatchedChild() {
  collectWatchedChildren();
  const pid_t pid = watchedChild;
  if (pid > 0) kill(pid, SIGKILL);
}

void writeError(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void onTerminationSignal(int) {
  const int savedErrno = errno;
  if (!requested.exchange(true) && !exiting) {
    itimerspec due{};
    due.it_value.tv_nsec = forcedEndNanoseconds;
    timer_settime(forcedEndTimer, 0, &due, nullptr);
  }
  if (watchingChildren) killWatchedChild();
  errno = savedErrno;
}

// The program did not end in time after a termination signal: nothing it does then may
// leave a half-written file, so the file in progress goes, and it ends as after a close.
void onForcedEnd(int) {
  killWatchedChild();
  if (inProgressSet) unlink(inProgressPath);
  writeError("ending at once: the termination signal was not acted on in time\n");
  _exit(forcedEndStatus);
}

// Runs in every child this process forks: a child forked while watched shows a box for it
// and must neither answer its termination signals nor outlive it.
void prepareForkedChild() {
  if (!watchingChildren) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (const int signal : terminationSignals) sigaction(signal, &standard, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const pid_t self = getpid();
  const ssize_t ignored = write(childPipe[1], &self, sizeof self);
  (void)ignored;
}

void installHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read of a stream (the replay script) returns, so the program
  // gets to see the request.
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void installTerminationHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe2(childPipe, O_CLOEXEC) == 0) fcntl(childPipe[0], F_SETFL, O_NONBLOCK);
  pthread_atfork(nullptr, nullptr, prepareForkedChild);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  forcedEndTimerMade = timer_create(CLOCK_MONOTONIC, &event, &forcedEndTimer) == 0;
  installHandler(SIGALRM, onForcedEnd);
  for (const int signal : terminationSignals) installHandler(signal, onTerminationSignal);
}

bool terminationRequested() { return requested; }

void setForcedEndStatus(int status) { forcedEndStatus = status; }

void setFileInProgress(const std::string& path) {
  inProgressSet = false;
  if (path.size() >= sizeof inProgressPath) return;
  std::memcpy(inProgressPath, path.c_str(), path.size() + 1);
  inProgressSet = true;
}

void clearFileInProgress() { inProgressSet = false; }

void callOffForcedEnd() {
  exiting = true;
  const itimerspec never{};
  if (forcedEndTimerMade) timer_settime(forcedEndTimer, 0, &never, nullptr);
}

void beginChildWatch() {
  collectWatchedChildren();
  watchedChild = 0;
  watchingChildren = true;
}

void endChildWatch() {
  watchingChildren = false;
  collectWatchedChildren();
  watchedChild = 0;
}

}  // namespace os
