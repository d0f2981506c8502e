/*
 * Leads the player through the questions a Run needs and fills the context from the answers. The
 * order matters: the client kind gives the publisher, the publisher's region is exported before
 * the application id is asked for, and the replays folder is located from the client kind. An
 * early return leaves the remaining steps undone, so the work folder and the overlay's nickname
 * length are dealt with only on the way to ready.
 */
#include <array>
#include <filesystem>

#include <kestrova/core.h>

#include "capture/recording_folder.h"
#include "capture/replays_folder.h"
#include "console/console.h"
#include "log/host_log.h"
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "overlay/overlay_messages.h"
#include "overlay/overlay_thread.h"
#include "settings/application_ids.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

ClientKind ask_client_kind() {
    menus::prompt(key::choose_client);
    const ConsoleContext console = read_console_context();
    for (std::size_t i = 0; i < menus::client_items.size(); ++i) {
        print_menu_item(console, static_cast<int>(i) + 1, tr(menus::client_items[i].name));
    }
    for (;;) {
        menus::prompt_numbered(key::enter_listed, static_cast<int>(menus::client_items.size()));
        if (const auto kind = menus::client_choice(read_line())) {
            return *kind;
        }
        menus::prompt(key::invalid_input_try_again);
    }
}

// Asks on the console until the user types an existing folder; never returns without one.
std::filesystem::path ask_replays_folder() {
    for (;;) {
        log_message(tr(key::cannot_auto_find_replays_dir));
        log_message(tr(key::enter_replays_path_manually));
        // Explorer's "Copy as path" and a folder dragged onto the console both put quotes around it
        const std::wstring line = menus::pasted_path(read_line());
        // An empty line is treated like a missing folder: the whole question is asked again.
        if (!line.empty() && is_existing_directory(line)) {
            log_to_file(tr(key::accepted_path) + L" " + line);
            return line;
        }
        log_message(tr(key::folder_not_exists_try_again));
    }
}

void report_missing_replays_folder() {
    for (const TextKey key : {key::cannot_find_replays_dir, key::possible_reasons,
                              key::reason_game_not_installed, key::reason_game_never_launched,
                              key::reason_non_standard_install, key::reason_insufficient_permissions}) {
        menus::prompt(key);
    }
}

} // namespace

RunSetup run_setup(PipelineContext& context, overlay::OverlayThread& overlay) {
    const ClientKind kind = ask_client_kind();
    show_header();

    const PublisherEntry& publisher = publisher_of(kind);
    // A stored region is reused without asking; region_screen exports its own choice, so a region
    // is exported either way.
    if (publisher.chooses_region()) {
        if (const std::optional<std::string> region = stored_region(publisher)) {
            export_region(publisher, *region);
        } else {
            region_screen(publisher);
        }
    }

    // asked here, once the publisher (and its region's service) is known, so the check reaches it
    if (core_has_application_ids(publisher.byte) == 0 &&
        !application_id_screen(publisher.byte, key::app_id_enter)) {
        // Reached by an empty line on the id screen, before the context is touched; that screen
        // opens only when the publisher has no ids.
        return RunSetup::back_to_menu;
    }

    context.client_kind = kind;
    std::filesystem::path replays = locate_replays_folder(kind);
    if (replays.empty()) {
        replays = ask_replays_folder();
    }
    // The watched folder is derived from the replays folder, so it can come out empty even after
    // the player typed a folder that exists.
    context.monitored_folder = folder_to_monitor(replays).wstring();
    if (context.monitored_folder.empty()) {
        report_missing_replays_folder();
        return RunSetup::no_replays_folder;
    }

    // This overload reports a failure here instead of throwing, and the set-up goes on either way;
    // a folder that already exists is not an error.
    std::error_code ignored;
    std::filesystem::create_directories(context.work_folder, ignored);
    log_to_file(tr(key::working_dir) + L" " + context.work_folder);
    log_to_file(tr(key::inspector_builtin));

    // Without a usable stored length nothing is posted, and the overlay keeps the length it has.
    if (const auto nick_chars = usable_nick_chars(read_config_string(config_keys::max_nick_chars))) {
        overlay.post(overlay::set_nick_length(*nick_chars));
    }
    return RunSetup::ready;
}

} // namespace kestrova
