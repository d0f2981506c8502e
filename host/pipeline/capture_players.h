#pragma once

#include "pipeline/pipeline_context.h"
#include "pipeline/run_state.h"

namespace kestrova {

// The F1 hotkey: captures the current battle into a players file and restarts the overlay on it.
// Runs synchronously on the calling (main) thread.
void capture_players(const PipelineContext& context, pipeline::RunState& state);

} // namespace kestrova
