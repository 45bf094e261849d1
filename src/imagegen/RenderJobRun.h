#pragma once

#include <ostream>

#include "imagegen/RenderJob.h"
#include "imagegen/RenderShard.h"

// Renders the job's renders that belong to shard, in order, on one offscreen window as large as
// the largest of them, each written by the writer thread while the next is drawn. Returns the
// exit status: 0 when every file was written, 1 (with the reason on err, prefixed
// "glilvan-render: ") when the window, a model, a pose or a file failed.
int runRenderJob(const RenderJob& job, const RenderShard& shard, std::ostream& err);
