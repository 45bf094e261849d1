// A job's renders spread over worker processes: each worker takes the shard's renders one at a
// time from a counter they share, reports on a pipe when its check has passed and again how
// its run ended; the process that forked them starts each once it is ready and one has
// passed, and says one thing for the whole job.

#include "app/RenderWorkers.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RenderJobRun.h"
#include "imagegen/RenderFiles.h"
#include "os/WorkerProcesses.h"

namespace {

constexpr const char* programName = "glilvan-render";
constexpr char readyWord = 'R';
constexpr char startWord = 'G';
constexpr char endWord = 'E';

// The end of a run as one line of numbers, then the error's text.
std::string endRecord(const RenderRunEnd& end) {
  std::ostringstream record;
  record << endWord << ' ' << end.status << ' ' << end.checked << ' ' << end.stopped << ' ' << end.written << ' '
         << end.selected << ' ' << end.failedRender << '\n'
         << end.error;
  return record.str();
}

// The end a worker reported after its word of readiness, if it reported one whole.
bool readEndRecord(const std::string& report, RenderRunEnd& end) {
  const size_t start = report.find(endWord);
  const size_t lineEnd = report.find('\n', start);
  if (start == std::string::npos || lineEnd == std::string::npos) return false;
  std::istringstream line(report.substr(start + 1, lineEnd - start - 1));
  line >> end.status >> end.checked >> end.stopped >> end.written >> end.selected >> end.failedRender;
  end.error = report.substr(lineEnd + 1);
  return !line.fail();
}

// What a worker does: run the renders it takes from next, starting to draw only once its parent
// says so, and report.
int runWorker(Session& session, const RenderJob& job, const RenderShard& shard, os::SharedCounter& next, size_t threads,
              int fromParent, int toParent) {
  // Each worker's rasteriser gets its share of the processors, unless the user chose a number.
  if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  const auto awaitStart = [&] {
    char word = 0;
    return os::writeWhole(toParent, std::string(1, readyWord)) && os::awaitStartWord(fromParent, word) &&
           word == startWord;
  };
  const RenderHandout handout{[&] { return os::takeNext(next); },
                              [&] { os::raiseSharedCounter(next, job.renders.size()); }};
  const RenderRunEnd end = runRenderShare(session, job, shard, handout, awaitStart);
  os::writeWhole(toParent, endRecord(end));
  return end.status;
}

// How a worker ended when it ended without reporting its end: a crash, or a forced end.
RenderRunEnd unreportedEnd(const os::WorkerProcess& worker, size_t index) {
  RenderRunEnd end;
  end.status = 1;
  end.stopped = os::workersSignalled();
  if (end.stopped) return end;
  const int& status = worker.waitStatus;
  end.error = "worker " + std::to_string(index) + " ended " +
              (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                   : "with status " + std::to_string(WEXITSTATUS(status))) +
              " before it finished its renders";
  return end;
}

// The one message for a job of held renders whose workers started drawing.
RenderRunEnd mergeEnds(const std::vector<RenderRunEnd>& ends, size_t held) {
  RenderRunEnd merged;
  merged.checked = true;
  merged.selected = held;
  const RenderRunEnd* failed = nullptr;
  for (const RenderRunEnd& end : ends) {
    merged.written += end.written;
    merged.stopped = merged.stopped || end.stopped;
    if (end.status != 0) merged.status = 1;
    const bool failedHere = end.status != 0 && !end.stopped;
    if (failedHere && (failed == nullptr || end.failedRender < failed->failedRender)) failed = &end;
  }
  if (failed != nullptr) {
    merged.error = failed->error;
    merged.failedRender = failed->failedRender;
  } else if (merged.stopped) {
    merged.error = "stopped by a termination signal after " + std::to_string(merged.written) + " of " +
                   std::to_string(merged.selected) + " renders (their files are written)";
  }
  return merged;
}

// Passes on what the workers wrote on their standard error, in the workers' order; a line a
// worker before has written already (each worker opens a window, and says so) is left out.
void relayErrors(const std::vector<os::WorkerProcess>& workers, std::ostream& err) {
  std::set<std::string> said;
  for (const os::WorkerProcess& worker : workers) {
    std::set<std::string> own;
    std::istringstream lines(worker.errors);
    for (std::string line; std::getline(lines, line);) {
      if (said.count(line) == 0) err << line << '\n';
      own.insert(line);
    }
    said.insert(own.begin(), own.end());
  }
}

// Whether the worker ended its check without passing it: it reported its end, or closed its
// report pipe, without a word of readiness.
bool failedItsCheck(const os::WorkerProcess& worker) {
  return (!worker.report.empty() || worker.reportPipe < 0) && !worker.report.starts_with(readyWord);
}

// Follows the workers to their ends, telling each to start as soon as it is ready once one
// has passed its check (each checks the same renders, so that one's pass is every one's): a
// worker does not wait for the others' starts. None starts when a check fails or a termination
// signal comes before any has passed. beforeFirstStart runs once, before the first is told to
// start. Returns whether any started.
bool startAsReady(std::vector<os::WorkerProcess>& workers, const std::function<void()>& beforeFirstStart) {
  bool anyStarted = false;
  os::followWorkers(workers, [&] {
    const bool refuse = os::workersSignalled() ||
                        (!anyStarted && std::any_of(workers.begin(), workers.end(), failedItsCheck));
    for (os::WorkerProcess& worker : workers) {
      if (worker.toWorker < 0) continue;
      if (!refuse && worker.report.starts_with(readyWord)) {
        if (!anyStarted) beforeFirstStart();
        os::tellWorker(worker, std::string(1, startWord));
        anyStarted = true;
      } else if (refuse || failedItsCheck(worker)) {
        os::tellWorker(worker, "");
      }
    }
    return false;
  });
  return anyStarted;
}

// The job's end, its message with what the workers wrote put on err first.
RenderRunEnd jobEnd(const std::vector<os::WorkerProcess>& workers, const std::vector<RenderRunEnd>& ends, size_t held,
                    bool started, std::ostream& err) {
  if (started) {
    relayErrors(workers, err);
    return mergeEnds(ends, held);
  }
  RenderRunEnd end;
  end.status = 1;
  if (os::workersSignalled()) {
    relayErrors(workers, err);
    end.error = "stopped by a termination signal before the first render";
    return end;
  }
  // The first worker that could not start says why, once: the others would say it again.
  for (size_t j = 0; j < workers.size(); ++j) {
    if (workers[j].report.starts_with(readyWord)) continue;
    err << workers[j].errors;
    return ends[j];
  }
  return end;
}

}  // namespace

int runRenderJobOnWorkers(Session& session, const RenderJob& job, const RenderShard& shard, size_t workerCount,
                          std::ostream& err) {
  const std::vector<size_t> held = shardRenders(job, shard);
  workerCount = std::min(workerCount, held.size());
  if (workerCount <= 1) return runRenderJob(session, job, shard, err);
  const size_t threads = std::max<size_t>(1, static_cast<size_t>(os::processorCount()) / workerCount);
  std::vector<os::WorkerProcess> workers;
  std::string error;
  os::SharedCounter next;
  if (!os::makeSharedCounter(next, error)) {
    err << programName << ": " << error << '\n';
    return 1;
  }
  const os::WorkerBody body = [&](int fromParent, int toParent) {
    return runWorker(session, job, shard, next, threads, fromParent, toParent);
  };
  if (!os::startWorkers(workerCount, body, workers, error)) {
    os::freeSharedCounter(next);
    err << programName << ": " << error << '\n';
    return 1;
  }
  // What a killed run of these renders left is cleared once, before any worker writes.
  const bool started = startAsReady(workers, [&] { removeLeftoverTemporaries(job.renders, held); });
  os::freeSharedCounter(next);
  std::vector<RenderRunEnd> ends(workers.size());
  for (size_t j = 0; j < workers.size(); ++j) {
    if (!readEndRecord(workers[j].report, ends[j])) ends[j] = unreportedEnd(workers[j], j);
  }
  const RenderRunEnd end = jobEnd(workers, ends, held.size(), started, err);
  reportRenderRunEnd(end, err);
  return end.status;
}
