#include "pipeline/capture_players.h"

namespace kestrova {

// Interim: the live recording copy and the export call are not built yet, so F1 does nothing.
// Missing: copy the live recording, export it through the core, mark the author, tidy the work
// folder and restart the overlay.
void capture_players(const PipelineContext& /*context*/) {}

} // namespace kestrova
