/*
 * Forks worker processes, each joined to this one by three pipes, gathers what they write and
 * passes termination signals on to them. startWorkers forks them in turn while those signals are
 * blocked, tellWorker hands over a word and closes that pipe, and followWorkers drains the other
 * two until they close and then waits for the process. The signal handler reads pids from a fixed
 * array whose slots match the indexes of the workers vector, so the vector must keep its order
 * while workers run.
 */
#include "os/WorkerProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os/Termination.h"

namespace os {

namespace {

constexpr int terminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t largestWorkerCount = 1024;

// The workers a termination signal is sent on to; a slot is cleared once its worker is
// waited for, so that a pid used again by the system is never signalled.
std::atomic<pid_t> forwardedPids[largestWorkerCount];
std::atomic<size_t> forwardedCount{0};
std::atomic<bool> signalled{false};

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free);

// Touches only lock-free atomics and kill, which a handler may use. errno is put back because the
// interrupted code may be about to test it, as the EINTR loops below do.
void forwardTermination(int) {
  const int savedErrno = errno;
  signalled = true;
  for (size_t i = 0; i < forwardedCount; ++i) {
    const pid_t pid = forwardedPids[i];
    if (pid > 0) kill(pid, SIGTERM);
  }
  errno = savedErrno;
}

// The -1 marks the end as closed: a second call does nothing, and followWorkers no longer polls
// it.
void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : terminationSignals) sigaddset(&set, signal);
  return set;
}

// The worker's side of the fork: only its own ends of its own pipes stay open, its standard
// error goes to the pipe, it dies with its parent; then it runs body and exits.
[[noreturn]] void runWorker(const WorkerBody& body, std::vector<WorkerProcess>& started, int fromParent, int toParent,
                            int errorOutput, pid_t parent, const sigset_t& mask) {
  // A copy of another worker's toWorker kept open here would stop that worker from seeing the end
  // of its pipe when the parent closes its own.
  for (WorkerProcess& other : started) {
    closeIfOpen(other.toWorker);
    closeIfOpen(other.reportPipe);
    closeIfOpen(other.errorPipe);
  }
  dup2(errorOutput, STDERR_FILENO);
  close(errorOutput);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent died before prctl took effect, no death signal will come; a changed parent pid
  // shows that case.
  if (getppid() != parent) _exit(1);
  // startWorkers leaves SIGPIPE ignored in the parent, and a worker forked by a later call would
  // inherit that.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &standard, nullptr);
  installTerminationHandlers();
  // Unblocked only after the handlers' set-up above, so a termination signal sent to this worker
  // since the fork is held until then.
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  const int status = body(fromParent, toParent);
  close(toParent);
  std::exit(status);
}

// Forks one worker; false when a pipe or the fork fails.
bool startWorker(const WorkerBody& body, std::vector<WorkerProcess>& workers, const sigset_t& mask) {
  // The -1 tells ends never opened from open ones: if the second pipe2 fails, only the gate pair
  // is closed.
  int gate[2] = {-1, -1};
  int report[2] = {-1, -1};
  int errors[2] = {-1, -1};
  if (pipe2(gate, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
    for (int fd : {gate[0], gate[1], report[0], report[1], errors[0], errors[1]}) {
      if (fd >= 0) close(fd);
    }
    return false;
  }
  WorkerProcess worker;
  worker.toWorker = gate[1];
  worker.reportPipe = report[0];
  worker.errorPipe = errors[0];
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only the child's copy of the vector grows here, so that runWorker also closes the parent's
    // ends of this worker's own pipes.
    workers.push_back(worker);
    runWorker(body, workers, gate[0], report[1], errors[1], parent, mask);
  }
  // While the parent held the write ends of the report and error pipes, its reads would never meet
  // their end.
  for (int fd : {gate[0], report[1], errors[1]}) close(fd);
  if (pid < 0) {
    for (int fd : {gate[1], report[0], errors[0]}) close(fd);
    return false;
  }
  worker.pid = pid;
  forwardedPids[workers.size()] = pid;
  // Raised after the pid is stored, so the handler never reads a slot that has not been filled.
  forwardedCount = workers.size() + 1;
  workers.push_back(worker);
  return true;
}

// Takes what is waiting on fd into text; closes fd at its end.
void drain(int& fd, std::string& text) {
  // One read a call, so that a pipe poll found ready does not block; 10000 waiting bytes take at
  // least three passes of followWorkers.
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    text.append(buffer, static_cast<size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    closeIfOpen(fd);
  }
}

// Sends SIGTERM to every worker that has not ended.
void stopWorkers(const std::vector<WorkerProcess>& workers) {
  for (const WorkerProcess& worker : workers) {
    if (!worker.ended && worker.pid > 0) kill(worker.pid, SIGTERM);
  }
}

// Without block, a worker still running is left for a later pass. A waitpid error other than EINTR
// also counts as ended, so that it is not waited for again.
void reap(std::vector<WorkerProcess>& workers, size_t index, bool block) {
  WorkerProcess& worker = workers[index];
  if (worker.ended) return;
  pid_t done = 0;
  do {
    done = waitpid(worker.pid, &worker.waitStatus, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return;
  worker.ended = true;
  forwardedPids[index] = 0;
}

}  // namespace

bool makeSharedCounter(SharedCounter& counter, std::string& error) {
  // MAP_SHARED keeps one number for parent and workers; with a private mapping each process would
  // count on its own copy.
  void* memory = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    error = std::string("cannot map memory for the workers to share: ") + std::strerror(errno);
    return false;
  }
  counter.value = new (memory) std::atomic<size_t>(0);
  return true;
}

size_t takeNext(SharedCounter& counter) { return counter.value->fetch_add(1); }

void raiseSharedCounter(SharedCounter& counter, size_t least) {
  // A failed exchange reloads now. With least 8 and the counter at 5, a take in between makes now
  // 6 and the loop tries again; had it reached 9, it would be left alone.
  size_t now = counter.value->load();
  while (now < least && !counter.value->compare_exchange_weak(now, least)) {
  }
}

void freeSharedCounter(SharedCounter& counter) {
  if (counter.value != nullptr) munmap(counter.value, sizeof(std::atomic<size_t>));
  counter.value = nullptr;
}

int processorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

bool startWorkers(size_t count, const WorkerBody& body, std::vector<WorkerProcess>& workers, std::string& error) {
  workers.clear();
  // A larger count is cut to the slots of forwardedPids without an error; workers.size() tells how
  // many were started.
  if (count > largestWorkerCount) count = largestWorkerCount;
  const sigset_t blocked = terminationSet();
  sigset_t mask;
  // A signal that comes while workers are being forked waits until every one of them is there
  // to be sent it.
  pthread_sigmask(SIG_BLOCK, &blocked, &mask);
  forwardedCount = 0;
  bool started = true;
  while (workers.size() < count && started) started = startWorker(body, workers, mask);
  struct sigaction forward {};
  forward.sa_handler = forwardTermination;
  sigemptyset(&forward.sa_mask);
  for (const int signal : terminationSignals) sigaction(signal, &forward, nullptr);
  // A worker that ended before it read its word must not end this process with SIGPIPE.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  if (started) return true;
  error = std::string("cannot start a worker process: ") + std::strerror(errno);
  stopWorkers(workers);
  // Closing the pipe without a word ends the wait of a worker still in awaitStartWord.
  for (WorkerProcess& worker : workers) tellWorker(worker, "");
  followWorkers(workers, [] { return false; });
  workers.clear();
  return false;
}

void followWorkers(std::vector<WorkerProcess>& workers, const std::function<bool()>& enough) {
  while (!enough()) {
    // Rebuilt on each pass, as pipes close. Entry i of targets says where the bytes of entry i of
    // open go.
    std::vector<pollfd> open;
    std::vector<std::pair<int*, std::string*>> targets;
    for (WorkerProcess& worker : workers) {
      if (worker.reportPipe >= 0) {
        open.push_back({worker.reportPipe, POLLIN, 0});
        targets.emplace_back(&worker.reportPipe, &worker.report);
      }
      if (worker.errorPipe >= 0) {
        open.push_back({worker.errorPipe, POLLIN, 0});
        targets.emplace_back(&worker.errorPipe, &worker.errors);
      }
    }
    if (open.empty()) {
      for (size_t i = 0; i < workers.size(); ++i) reap(workers, i, true);
      return;
    }
    if (poll(open.data(), open.size(), -1) < 0) continue;  // a signal, sent on to the workers
    for (size_t i = 0; i < open.size(); ++i) {
      // Any event counts, since a closed pipe with nothing left may report only a hang-up, and
      // drain must read its end to close it.
      if (open[i].revents != 0) drain(*targets[i].first, *targets[i].second);
    }
    for (size_t i = 0; i < workers.size(); ++i) {
      // Does not block: a worker can close both pipes and run on while others still need draining.
      if (workers[i].reportPipe < 0 && workers[i].errorPipe < 0) reap(workers, i, false);
    }
  }
}

void tellWorker(WorkerProcess& worker, const std::string& word) {
  if (worker.toWorker < 0) return;
  if (!word.empty()) writeWhole(worker.toWorker, word);
  closeIfOpen(worker.toWorker);
}

bool workersSignalled() { return signalled; }

bool awaitStartWord(int fromParent, char& word) {
  for (;;) {
    const ssize_t got = read(fromParent, &word, 1);
    if (got == 1) return true;
    // A signal that asks for no ending only restarts the read.
    if (got == 0 || errno != EINTR || terminationRequested()) return false;
  }
}

bool writeWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part: after 4 of 10 bytes the next call starts at byte 4. On failure the
    // earlier part has already gone out.
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace os
