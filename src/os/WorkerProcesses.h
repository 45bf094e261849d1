#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Worker processes that share one job: forked before the process opens a window or a GL
// context, each with a pipe back for its report and one for its standard error, and one
// from this process for a word to start.
namespace os {

// One worker, as the process that forked it sees it.
struct WorkerProcess {
  pid_t pid = -1;
  int toWorker = -1;    // this process's end of the pipe the worker reads
  int reportPipe = -1;  // this process's end of the worker's report pipe
  int errorPipe = -1;   // this process's end of the worker's standard error
  std::string report;   // what it has reported so far
  std::string errors;   // what it has written on its standard error so far
  int waitStatus = 0;   // as waitpid gives it, once it has ended
  bool ended = false;
};

// What a worker runs: the pipe it reads from and the one it reports on. Its return value is the
// worker's exit status.
using WorkerBody = std::function<int(int fromParent, int toParent)>;

// A number in memory shared with the workers forked after it is made: each take gives the next
// number, to one process only.
struct SharedCounter {
  std::atomic<size_t>* value = nullptr;
};

// Maps a counter at 0; false with error when the memory cannot be mapped.
bool makeSharedCounter(SharedCounter& counter, std::string& error);
// The counter's number, and the counter one on.
size_t takeNext(SharedCounter& counter);
// Sets the counter to at least least, so that every take after it gives least or more.
void raiseSharedCounter(SharedCounter& counter, size_t least);
// Unmaps the counter (in the process that calls it).
void freeSharedCounter(SharedCounter& counter);

// The processors this process may run on.
int processorCount();

// Forks count workers running body, each with its termination signals handled as
// installTerminationHandlers does and ended when this process dies. From then on a
// termination signal to this process is sent on to every worker. Must be called while this
// process has one thread and no window or GL context: a forked child has only the calling
// thread, and a GL driver's state does not survive a fork. Returns false with error when a
// pipe or a fork fails; the workers already started are then stopped and waited for.
bool startWorkers(size_t count, const WorkerBody& body, std::vector<WorkerProcess>& workers, std::string& error);

// Reads what the workers report and write on their standard error, and waits for those that
// end, until enough(workers) is true or every worker has ended with its pipes closed.
void followWorkers(std::vector<WorkerProcess>& workers, const std::function<bool()>& enough);

// Writes word to the worker (nothing when empty) and closes the pipe to it.
void tellWorker(WorkerProcess& worker, const std::string& word);

// True once a termination signal reached this process after startWorkers.
bool workersSignalled();

// What a worker does at its start: reads one byte from the pipe from its parent; false when
// the pipe is closed without one or a termination signal interrupts the wait.
bool awaitStartWord(int fromParent, char& word);

// Writes the whole text on fd; false when it cannot.
bool writeWhole(int fd, const std::string& text);

}  // namespace os
