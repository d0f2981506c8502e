#include "startup/startup.h"

#include <memory>

#include <kestrova/core.h>

#include "capture/replays_folder.h"
#include "console/console.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "menus/menus.h"
#include "overlay/toggle_overlay.h"
#include "pipeline/battle_monitor.h"
#include "pipeline/capture_players.h"
#include "pipeline/capture_worker.h"
#include "settings/application_ids.h"
#include "settings/settings.h"
#include "startup/hotkey_loop.h"
#include "startup/hotkeys.h"
#include "startup/pipeline_context.h"
#include "startup/privileges.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

constexpr DWORD failure_pause_ms = 10'000;

int read_startup_sort_mode() {
    const auto stored = read_config_string(config_keys::sort_mode);
    if (!stored) {
        write_config_string(config_keys::sort_mode, "1");
        return 1;
    }
    // an unusable stored value is left in the file as it is
    return stored_sort_mode(stored);
}

// The monitor runs for the rest of the process: its handle is kept, never closed or waited for.
void start_battle_monitor_once(const PipelineContext& context) {
    static win32::UniqueThread monitor;
    if (monitor) {
        return;
    }
    auto copy = std::make_unique<PipelineContext>(context);
    monitor.reset(::CreateThread(nullptr, 0, battle_monitor, copy.get(), 0, nullptr));
    if (monitor) {
        static_cast<void>(copy.release()); // the thread owns it now
    } else {
        log_to_file(win32::last_error_message(L"CreateThread (battle monitor)"));
    }
}

} // namespace

int run_host() {
    set_data_folder_migration(migrate_legacy_files);

    PipelineContext context;
    context.work_folder = compute_data_folder();

    enable_privileges(); // the live recording copy asks again; a failure here changes nothing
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

    main_menu(context);
    if (context.monitored_folder.empty()) {
        log_message(tr(key::critical_replay_path_error));
        log_message(tr(key::closing_in_10s));
        ::Sleep(failure_pause_ms);
        return 1;
    }

    UINT capture_key = 0;
    UINT toggle_key = 0;
    if (!register_main_hotkeys(capture_key, toggle_key)) {
        log_message(tr(key::failed_register_hotkeys));
    }
    const auto f1 = std::make_shared<CaptureWorker>(context, capture_players);
    const HotkeyHandlers handlers{
        .capture = [f1] { f1->press(); },
        .toggle_overlay = [copy =
                               context] { overlay::toggle_overlay(copy.work_folder, copy.monitored_folder); },
    };
    register_overlay_hotkeys();
    start_battle_monitor_once(context);

    return run_hotkey_loop(handlers);
}

} // namespace kestrova
