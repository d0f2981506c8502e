#pragma once

#include "pipeline/pipeline_context.h"
#include "pipeline/run_state.h"

namespace kestrova {

// The F1 hotkey's capture: captures the current battle into a players file, restarts the overlay
// on it and, while the roster is incomplete, tries again (complete_roster). Runs on the calling
// thread (CaptureWorker's, so that the hotkeys stay live).
void capture_players(const PipelineContext& context, pipeline::RunState& state);

} // namespace kestrova
