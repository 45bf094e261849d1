// A job's renders spread over worker processes: each worker runs a shard of the job's shard,
// reports on a pipe when its check has passed and again how its run ended; the process that
// forked them starts them together and says one thing for the whole job.

#include "app/RenderWorkers.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RenderJobRun.h"
#include "os/WorkerProcesses.h"

namespace {

constexpr const char* programName = "glilvan-render";
constexpr char readyWord = 'R';
constexpr char startWord = 'G';
constexpr char endWord = 'E';

// Worker j's share of shard when it is split among count workers.
RenderShard workerShare(const RenderShard& shard, size_t j, size_t count) {
  return {shard.index + shard.count * static_cast<int>(j), shard.count * static_cast<int>(count)};
}

size_t rendersHeld(const RenderJob& job, const RenderShard& shard) {
  size_t held = 0;
  for (size_t i = 0; i < job.renders.size(); ++i) held += shard.holds(i) ? 1 : 0;
  return held;
}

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

// What a worker does: run its share, starting to draw only once its parent says so, and report.
int runWorker(Session& session, const RenderJob& job, const RenderShard& share, const RenderShard& whole, size_t threads, int fromParent,
              int toParent) {
  // Each worker's rasteriser gets its share of the processors, unless the user chose a number.
  if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  const auto awaitStart = [&] {
    char word = 0;
    return os::writeWhole(toParent, std::string(1, readyWord)) && os::awaitStartWord(fromParent, word) &&
           word == startWord;
  };
  const RenderRunEnd end = runRenderShare(session, job, share, whole, awaitStart);
  os::writeWhole(toParent, endRecord(end));
  return end.status;
}

// How a worker ended when it ended without reporting its end: a crash, or a forced end.
RenderRunEnd unreportedEnd(const os::WorkerProcess& worker, size_t index, size_t held) {
  RenderRunEnd end;
  end.status = 1;
  end.selected = held;
  end.stopped = os::workersSignalled();
  if (end.stopped) return end;
  const int& status = worker.waitStatus;
  end.error = "worker " + std::to_string(index) + " ended " +
              (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                   : "with status " + std::to_string(WEXITSTATUS(status))) +
              " before it finished its renders";
  return end;
}

// The one message for a job whose workers all started drawing.
RenderRunEnd mergeEnds(const std::vector<RenderRunEnd>& ends) {
  RenderRunEnd merged;
  merged.checked = true;
  const RenderRunEnd* failed = nullptr;
  for (const RenderRunEnd& end : ends) {
    merged.written += end.written;
    merged.selected += end.selected;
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

// Waits for every worker to say that it is ready, or to end; then tells all to start, or none
// when one cannot. Returns whether they started.
bool startTogether(std::vector<os::WorkerProcess>& workers) {
  os::followWorkers(workers, [&] {
    return std::all_of(workers.begin(), workers.end(),
                       [](const os::WorkerProcess& w) { return !w.report.empty() || w.reportPipe < 0; });
  });
  const bool allReady = !os::workersSignalled() && std::all_of(workers.begin(), workers.end(), [](const auto& w) {
    return w.report.starts_with(readyWord);
  });
  for (os::WorkerProcess& worker : workers) os::tellWorker(worker, allReady ? std::string(1, startWord) : "");
  return allReady;
}

// Follows the workers to their ends; a render that fails stops the others, as it stops the
// renders after it in one process.
void followToTheEnd(std::vector<os::WorkerProcess>& workers) {
  bool othersStopped = false;
  os::followWorkers(workers, [&] {
    for (const os::WorkerProcess& worker : workers) {
      RenderRunEnd end;
      if (othersStopped || worker.reportPipe >= 0 || !readEndRecord(worker.report, end)) continue;
      if (end.status != 0 && !end.stopped) {
        os::stopWorkers(workers);
        othersStopped = true;
      }
    }
    return false;
  });
}

// The job's end, its message with what the workers wrote put on err first.
RenderRunEnd jobEnd(const std::vector<os::WorkerProcess>& workers, const std::vector<RenderRunEnd>& ends, bool started,
                    std::ostream& err) {
  if (started) {
    relayErrors(workers, err);
    return mergeEnds(ends);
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

int runRenderJobOnWorkers(Session& session, const RenderJob& job, const RenderShard& shard, size_t workerCount, std::ostream& err) {
  workerCount = std::min(workerCount, rendersHeld(job, shard));
  if (workerCount <= 1) return runRenderJob(session, job, shard, err);
  const size_t threads = std::max<size_t>(1, static_cast<size_t>(os::processorCount()) / workerCount);
  std::vector<os::WorkerProcess> workers;
  std::string error;
  const os::WorkerBody body = [&](size_t j, int fromParent, int toParent) {
    return runWorker(session, job, workerShare(shard, j, workerCount), shard, threads, fromParent, toParent);
  };
  if (!os::startWorkers(workerCount, body, workers, error)) {
    err << programName << ": " << error << '\n';
    return 1;
  }
  const bool started = startTogether(workers);
  followToTheEnd(workers);
  std::vector<RenderRunEnd> ends(workers.size());
  for (size_t j = 0; j < workers.size(); ++j) {
    if (readEndRecord(workers[j].report, ends[j])) continue;
    ends[j] = unreportedEnd(workers[j], j, rendersHeld(job, workerShare(shard, j, workerCount)));
  }
  const RenderRunEnd end = jobEnd(workers, ends, started, err);
  reportRenderRunEnd(end, err);
  return end.status;
}
