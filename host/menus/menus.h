#pragma once

// The console screens shown before the hotkey loop: all on the main thread. Screens that change
// what the overlay shows tell the Run's overlay thread, when one runs.

#include <cstdint>

#include "overlay/overlay_thread.h"
#include "pipeline/pipeline_context.h"
#include "settings/publishers.h"

namespace kestrova {

// Asks for the language, switches to it and stores it; used on first run and from the settings.
void language_screen();
// Asks for the publisher's region, stores it and exports it for the core.
void region_screen(const PublisherEntry& publisher);
// What Run's set-up came to.
enum class RunSetup {
    ready,             // the context is filled: the hotkey loop may start
    no_replays_folder, // the game's replays folder was not found
    back_to_menu,      // the player left the application id screen with an empty line
};
// Client kind, region, the application id when the publisher has none, replays folder and the
// hotkey help; fills the context.
RunSetup run_setup(PipelineContext& context, overlay::OverlayThread& overlay);

// Asks for the publisher's application id (the core's publisher byte) until the service accepts one or
// cannot be asked; stores it for this run and later ones. False when the player leaves with an empty
// line. `enter_prompt` asks for the id and says where an empty line goes.
bool application_id_screen(std::uint8_t publisher, TextKey enter_prompt);
// Settings: the ids in use by their last four characters; replace or clear them.
void application_ids_screen();
// Returns only after a successful Run; Exit ends the process with code 0.
void main_menu(PipelineContext& context, overlay::OverlayThread& overlay);

void settings_menu(PipelineContext& context, overlay::OverlayThread& overlay);
void sort_mode_screen(PipelineContext& context, overlay::OverlayThread& overlay);
void nick_length_screen(overlay::OverlayThread& overlay);
void battle_history_screen();
// Writes history.html in the data folder from the history and opens it in the default browser; when
// nothing opens it, prints where it is.
void open_history_page();
void display_fields_screen(overlay::OverlayThread& overlay);
void about_screen();

} // namespace kestrova
