#pragma once

#include <chrono>

#include "overlay/stop_signal.h"
#include "pipeline/pipeline_context.h"
#include "pipeline/run_state.h"

namespace kestrova {

// How often the monitor looks at its folder: every `poll` without change notifications; with them,
// when they report and at least every `safety_net`, for what they miss.
struct MonitorTimes {
    std::chrono::milliseconds poll{300};
    std::chrono::milliseconds safety_net{2000};
};

// The battle monitor: watches the monitored folder and, once an F1 capture has armed it, captures
// each new battle and restarts the overlay on it. Runs on the calling thread until `stop` is
// requested (the program never does; a test does).
void run_battle_monitor(const PipelineContext& context, pipeline::RunState& state, overlay::StopSignal& stop,
                        MonitorTimes times = {});

} // namespace kestrova
