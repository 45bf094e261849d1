#pragma once

#include <cstddef>
#include <ostream>

#include "imagegen/RenderJob.h"
#include "imagegen/RenderShard.h"

struct Session;

// Runs the shard's renders on up to workerCount worker processes at once, worker j of M taking
// every M-th of them from the j-th, so that its files are those of --shard (K + N j)/(N M) and
// all of them together those of one process. Each worker checks its models and motions; none
// draws until every one has passed, so a job that cannot be done writes nothing; each works on
// its own copy of session, which is still as the program started it. Must be
// called before anything opens a window or a GL context (the workers are forked). Returns the
// exit status as runRenderJob does, with one message on err for the whole job: the failed
// render of the lowest index, or how many renders a termination signal left written.
int runRenderJobOnWorkers(Session& session, const RenderJob& job, const RenderShard& shard, size_t workerCount, std::ostream& err);
