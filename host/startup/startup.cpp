#include "startup/startup.h"

#include <thread>

#include <kestrova/core.h>

#include "capture/legacy_files.h"
#include "console/console.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "menus/menus.h"
#include "pipeline/battle_monitor.h"
#include "pipeline/capture_players.h"
#include "pipeline/capture_steps.h"
#include "pipeline/capture_worker.h"
#include "pipeline/pipeline_context.h"
#include "pipeline/run_state.h"
#include "pipeline/toggle_overlay.h"
#include "settings/application_ids.h"
#include "settings/settings.h"
#include "startup/hotkey_loop.h"
#include "startup/hotkeys.h"
#include "win32/privileges.h"

namespace kestrova {
namespace {

constexpr DWORD failure_pause_ms = 10'000;

SortMode read_startup_sort_mode() {
    const auto stored = read_config_string(config_keys::sort_mode);
    if (!stored) {
        write_config_string(config_keys::sort_mode, "1");
        return SortMode::client;
    }
    // an unusable stored value is left in the file as it is
    return stored_sort_mode(stored);
}

} // namespace

int run_host() {
    set_data_folder_migration(migrate_legacy_files);

    PipelineContext context;
    // declared before every thread that uses it, so it outlives them all
    pipeline::RunState state;
    context.work_folder = compute_data_folder();

    win32::enable_privileges(); // the live recording copy asks again; a failure here changes nothing
    print_banner();
    load_language();
    apply_stored_region();
    apply_configured_application_ids();
    if (!has_stored_language()) {
        language_screen();
    } else {
        print_author_block();
    }
    context.sort_mode = read_startup_sort_mode();

    log_message(L"Initializing tank databases...");
    core_init_tank_databases();

    main_menu(context, state.overlay);
    if (context.monitored_folder.empty()) {
        log_message(tr(key::critical_replay_path_error));
        log_message(tr(key::closing_in_10s));
        ::Sleep(failure_pause_ms);
        return 1;
    }

    state.win_chance_k.store(announce_win_chance_k(context.client_kind));

    UINT capture_key = 0;
    UINT toggle_key = 0;
    if (!register_main_hotkeys(capture_key, toggle_key)) {
        log_message(tr(key::failed_register_hotkeys));
    }
    // F1's capture runs on its own thread, so that the loop below stays live during a slow export
    const auto f1 = std::make_shared<CaptureWorker>(
        context, [&state](const PipelineContext& copy) { capture_players(copy, state); });
    const HotkeyHandlers handlers{
        .capture = [f1] { f1->press(); },
        .toggle_overlay =
            [copy = context, &state] {
                pipeline::toggle_overlay(state, copy.work_folder, copy.monitored_folder);
            },
        .to_overlay = [&state](const overlay::OverlayMessage& message) { state.overlay.post(message); },
    };
    register_overlay_hotkeys();

    // the monitor runs for the rest of the process; its stop is raised only should the loop end
    overlay::StopSignal monitor_stop;
    std::thread monitor(
        [context, &state, &monitor_stop] { run_battle_monitor(context, state, monitor_stop); });
    const int result = run_hotkey_loop(handlers);
    monitor_stop.request();
    monitor.join();
    return result;
}

} // namespace kestrova
