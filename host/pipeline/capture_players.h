#pragma once

#include "startup/pipeline_context.h"

namespace kestrova {

// The F1 hotkey: captures the current battle into a players file and restarts the overlay on it.
// Runs synchronously on the calling (main) thread.
void capture_players(const PipelineContext& context);

} // namespace kestrova
