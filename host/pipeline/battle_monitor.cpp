#include "pipeline/battle_monitor.h"

#include <memory>

#include "startup/pipeline_context.h"

namespace kestrova {

// Interim: recording folder tracking is not built yet, so the monitor has nothing to poll and ends
// at once. Missing: the 300 ms poll of the watched folder, the two-poll latch and the automatic
// capture once an F1 capture has succeeded.
DWORD WINAPI battle_monitor(void* parameter) {
    const std::unique_ptr<PipelineContext> context(static_cast<PipelineContext*>(parameter));
    return 0;
}

} // namespace kestrova
