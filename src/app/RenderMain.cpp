#include <iostream>
#include <string>
#include <vector>

#include "imagegen/RenderJob.h"
#include "app/RenderWorkers.h"
#include "imagegen/RenderShard.h"
#include "model/SafeFileRead.h"
#include "os/Usage.h"
#include "os/WorkerProcesses.h"
#include "state/Session.h"

namespace {

constexpr size_t jobFileLimit = size_t{64} << 20;

constexpr const char* program = "glilvan-render";
const char* usage = "usage: glilvan-render [--shard K/N] [--jobs N] JOB.json\n";
const char* help =
    "Renders the job's posed views and their pose data without a window.\n"
    "  --shard K/N  render every N-th render of the job from the K-th (K from 0)\n"
    "  --jobs N     spread the renders over N worker processes (default: one a processor)\n"
    "  --help       print this and exit\n";

// A usage error: what is wrong, the usage and where help is, on stderr; exit status 2.
int usageError(const std::string& error) {
  std::cerr << os::usageErrorText(program, error, usage);
  return 2;
}

}  // namespace

// Renders the job file's renders (or one shard of them) without a window, on one worker process
// a processor unless told: checks the whole job first and writes nothing when any of it is wrong.
int main(int argc, char** argv) {
  // The program's whole state, alive until main returns.
  Session programSession;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  RenderShard shard;
  int workers = os::processorCount();
  std::string jobPath;
  std::string error;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--help") {
      std::cout << usage << help;
      return 0;
    }
    if (arguments[i] == "--shard" && i + 1 < arguments.size()) {
      if (!parseRenderShard(arguments[++i], shard, error)) return usageError(error);
    } else if (arguments[i] == "--jobs" && i + 1 < arguments.size()) {
      if (!parseWorkerCount(arguments[++i], workers, error)) return usageError(error);
    } else if (arguments[i].rfind("--", 0) == 0 || !jobPath.empty()) {
      return usageError("unexpected argument " + arguments[i]);
    } else {
      jobPath = arguments[i];
    }
  }
  if (jobPath.empty()) return usageError("no job file named");
  std::vector<uint8_t> bytes;
  if (readRegularFile(jobPath, jobFileLimit, bytes, error) != FileReadResult::Read) {
    std::cerr << "glilvan-render: " << error << '\n';
    return 2;
  }
  RenderJob job;
  if (!parseRenderJob(std::string(bytes.begin(), bytes.end()), folderOfPath(jobPath), job, error)) {
    std::cerr << "glilvan-render: " << jobPath << ": " << error << '\n';
    return 2;
  }
  // The workers are forked here, before anything opens a window or a GL context.
  return runRenderJobOnWorkers(programSession, job, shard, static_cast<size_t>(workers), std::cerr);
}
