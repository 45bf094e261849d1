#pragma once

#include <cstddef>
#include <ostream>

#include "imagegen/RenderJob.h"
#include "imagegen/RenderShard.h"

struct Session;

// Runs the shard's renders on up to workerCount worker processes at once, each taking the next
// render not yet taken whenever it is free, so that they finish together; each render's files
// are those one process writes. Each worker checks the shard's models and motions; none draws
// until one has passed (each checks the same, so that the pass of one is the pass of all; each
// then starts as soon as it is ready), so a job that cannot be done writes nothing. Once a
// render fails no render after it is started, and every render before it is written. Each
// worker works on its own copy of session, which is still as the program started it. Must be
// called before anything opens a window or a GL context (the workers are forked). Returns the
// exit status as runRenderJob does, with one message on err for the whole job: the failed
// render of the lowest index, or how many renders a termination signal left written.
int runRenderJobOnWorkers(Session& session, const RenderJob& job, const RenderShard& shard, size_t workerCount,
                          std::ostream& err);
