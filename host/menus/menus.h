#pragma once

// The console screens shown before the hotkey loop: all on the main thread. Screens that change
// what the overlay shows tell the Run's overlay thread, when one runs.

#include "overlay/overlay_thread.h"
#include "pipeline/pipeline_context.h"

namespace kestrova {

// Asks for the language, switches to it and stores it; used on first run and from the settings.
void language_screen();
// Asks for the Wargaming region, stores it and exports it for the core.
void region_screen();
// Client kind, region, replays folder and the hotkey help; fills the context. True on success.
bool run_setup(PipelineContext& context, overlay::OverlayThread& overlay);
// Returns only after a successful Run; Exit ends the process with code 0.
void main_menu(PipelineContext& context, overlay::OverlayThread& overlay);

void settings_menu(PipelineContext& context, overlay::OverlayThread& overlay);
void sort_mode_screen(PipelineContext& context, overlay::OverlayThread& overlay);
void nick_length_screen(overlay::OverlayThread& overlay);
void display_fields_screen(overlay::OverlayThread& overlay);
void about_screen();

} // namespace kestrova
