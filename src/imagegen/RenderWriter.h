#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "imagegen/RenderFiles.h"

// A thread that encodes finished renders and writes their files whole while the next render
// is drawn. At most two renders wait for it; a third waits for room. The files reach the disk
// together when the writer finishes, one file system sync instead of one per file.
struct RenderWriter {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<RenderResult> waiting;
  bool closing = false;
  std::string error;              // the first failure; once set, nothing more is written
  std::set<std::string> folders;  // where files were written, to sync at the end
};

// Starts the writer's thread.
void startRenderWriter(RenderWriter& writer);
// Hands a finished render to the writer, waiting while two are already waiting. Returns false
// with the writer's first failure in error once one has happened (the render is dropped).
bool queueRender(RenderWriter& writer, RenderResult&& result, std::string& error);
// How a writer ends: with the written files flushed to the disk, or at once, for a job that is
// being stopped (each file is whole either way).
enum class WriterEnd { FlushToDisk, WithoutFlush };
// Writes what is waiting, ends the thread and, as end says, flushes the written files to the
// disk. Returns false with the first failure in error.
bool finishRenderWriter(RenderWriter& writer, WriterEnd end, std::string& error);
