#include "startup/startup.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

#include <kestrova/core.h>

#include "capture/legacy_files.h"
#include "console/console.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "menus/menus.h"
#include "pipeline/battle_monitor.h"
#include "pipeline/capture_players.h"
#include "pipeline/capture_worker.h"
#include "pipeline/pipeline_context.h"
#include "pipeline/run_state.h"
#include "pipeline/toggle_overlay.h"
#include "settings/application_ids.h"
#include "settings/hotkey_settings.h"
#include "settings/settings.h"
#include "startup/hotkey_gate.h"
#include "startup/hotkey_loop.h"
#include "startup/hotkeys.h"
#include "startup/single_instance.h"
#include "win32/error_text.h"
#include "win32/write_grace.h"

namespace kestrova {
namespace {

constexpr DWORD failure_pause_ms = 10'000;
constexpr DWORD already_running_pause_ms = 5'000;

// Ctrl+C and a closed console end the process without running atexit: the console that started
// us would keep QuickEdit off
BOOL WINAPI restore_console_on_close(DWORD) {
    restore_console_modes();
    return FALSE;
}

SortMode read_startup_sort_mode() {
    const auto stored = read_config_string(config_keys::sort_mode);
    if (!stored) {
        write_config_string(config_keys::sort_mode, "1");
        return SortMode::client;
    }
    // an unusable stored value is left in the file as it is
    return stored_sort_mode(stored);
}

std::wstring with_keys(std::wstring text, std::initializer_list<std::wstring> keys) {
    int n = 1;
    for (const std::wstring& shown : keys) {
        const std::wstring placeholder = L"{" + std::to_wstring(n++) + L"}";
        if (const auto at = text.find(placeholder); at != std::wstring::npos) {
            text.replace(at, placeholder.size(), shown.empty() ? tr(key::hotkey_not_held) : shown);
        }
    }
    return text;
}

bool holds(const HeldKeys& keys, HotkeyId id) {
    return std::ranges::find(keys.overlay, id) != keys.overlay.end();
}

// The keys as they were registered, not as the help texts name them: a fallback is shown as the
// key it is, and a key no program would give is said to be missing.
void print_held_keys(const HeldKeys& keys, HotkeyScope scope) {
    log_message(tr(key::hotkeys));
    log_message(with_keys(tr(key::get_players), {key_name(keys.capture)}));
    log_message(with_keys(tr(key::overlay_toggle), {key_name(keys.toggle_overlay)}));
    log_message(with_keys(tr(key::opacity), {holds(keys, HotkeyId::opacity_down) ? key_name(VK_F3) : L"",
                                             holds(keys, HotkeyId::opacity_up) ? key_name(VK_F4) : L""}));
    const bool size_keys = holds(keys, HotkeyId::shrink) || holds(keys, HotkeyId::shrink_keypad);
    log_message(with_keys(tr(key::scale), {size_keys ? std::wstring(L"Ctrl +/-") : std::wstring{}}));
    if (scope == HotkeyScope::game_in_front) {
        log_message(tr(key::hotkeys_while_game_in_front));
    }
    log_message(tr(key::exit));
}

} // namespace

int run_host() {
    set_data_folder_migration(migrate_legacy_files);

    PipelineContext context;
    // declared before every thread that uses it, so it outlives them all
    pipeline::RunState state;
    context.work_folder = compute_data_folder();

    load_language();
    // held for the life of the process
    const std::optional<SingleInstance> instance =
        SingleInstance::claim(SingleInstance::name_for_user(context.work_folder));
    if (!instance) {
        log_message(tr(key::already_running));
        wait_for_console_log();
        ::Sleep(already_running_pause_ms);
        return 1;
    }
    if (!win32::install_write_grace()) {
        log_to_file(win32::last_error_message(L"SetConsoleCtrlHandler"));
    }
    take_console_for_run();
    std::atexit([] { restore_console_modes(); });
    ::SetConsoleCtrlHandler(&restore_console_on_close, TRUE);
    print_banner();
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
        wait_for_console_log();
        ::Sleep(failure_pause_ms);
        return 1;
    }

    const HotkeyScope scope = read_hotkey_scope();
    HotkeyGate hotkeys(scope, read_game_processes());
    const HeldKeys& held = hotkeys.start();
    print_held_keys(held, scope);
    if (held.capture == 0 || held.toggle_overlay == 0) {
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
