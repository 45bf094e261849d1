/*
 * Encodes finished renders and writes their files on one background thread, fed through a short
 * queue. The mutex guards the queue, closing and error, and one condition variable signals both a
 * new render and free room. The folder set is used without the lock: the thread fills it while it
 * runs, and finishRenderWriter reads it only after the join.
 */
#include "imagegen/RenderWriter.h"

#include <vector>

#include "os/AtomicFile.h"
#include "os/FileSystem.h"

namespace {

constexpr size_t mostWaiting = 2;

// Encodes and writes one render's files; the reason of the first that fails in error.
bool writeRender(const RenderResult& result, std::set<std::string>& folders, std::string& error) {
  std::vector<OutputFile> files;
  if (!encodeRenderFiles(result, files, error)) return false;
  for (const OutputFile& file : files) {
    std::string reason;
    folders.insert(folderOfPath(file.path));
    if (!os::writeFileWhole(file.path, file.bytes, os::ExistingFile::Replace, reason, nullptr,
                            os::DiskSync::Deferred)) {
      error = file.path + ": " + reason;
      return false;
    }
  }
  return true;
}

void runWriter(RenderWriter& writer) {
  std::unique_lock<std::mutex> lock(writer.mutex);
  for (;;) {
    // Closing alone does not end the loop: the thread returns only on an empty queue, so renders
    // queued before closing are still taken.
    writer.changed.wait(lock, [&] { return writer.closing || !writer.waiting.empty(); });
    if (writer.waiting.empty()) return;
    RenderResult result = std::move(writer.waiting.front());
    writer.waiting.pop_front();
    writer.changed.notify_all();
    // After a failure the renders still waiting are taken and dropped unwritten, which empties the
    // queue and lets the join finish.
    const bool failed = !writer.error.empty();
    lock.unlock();
    std::string error;
    const bool written = failed || writeRender(result, writer.folders, error);
    lock.lock();
    // No notify is needed here: a caller blocked in queueRender means a full queue, so the next
    // turn of the loop takes a render and wakes it.
    if (!written && writer.error.empty()) writer.error = error;
  }
}

}  // namespace

void startRenderWriter(RenderWriter& writer) {
  writer.thread = std::thread([&writer] { runWriter(writer); });
}

bool queueRender(RenderWriter& writer, RenderResult&& result, std::string& error) {
  std::unique_lock<std::mutex> lock(writer.mutex);
  writer.changed.wait(lock, [&] { return writer.waiting.size() < mostWaiting || !writer.error.empty(); });
  if (!writer.error.empty()) {
    error = writer.error;
    return false;
  }
  writer.waiting.push_back(std::move(result));
  writer.changed.notify_all();
  return true;
}

bool finishRenderWriter(RenderWriter& writer, WriterEnd end, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(writer.mutex);
    writer.closing = true;
  }
  writer.changed.notify_all();
  // A writer that was never started has no joinable thread, and joining it would throw.
  if (writer.thread.joinable()) writer.thread.join();
  for (const std::string& folder : writer.folders) {
    if (end == WriterEnd::WithoutFlush) break;
    std::string reason;
    if (!os::syncFileSystemOf(folder, reason) && writer.error.empty()) writer.error = reason;
  }
  error = writer.error;
  return error.empty();
}
