#pragma once

#include "overlay/stop_signal.h"
#include "pipeline/pipeline_context.h"
#include "pipeline/run_state.h"

namespace kestrova {

// The battle monitor: polls the monitored folder and, once an F1 capture has armed it, captures
// each new battle and restarts the overlay on it. Runs on the calling thread until `stop` is
// requested (the program never does; a test does).
void run_battle_monitor(const PipelineContext& context, pipeline::RunState& state, overlay::StopSignal& stop);

} // namespace kestrova
