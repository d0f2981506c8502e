#include "pipeline/session_tracker.h"

#include <cmath>
#include <cstdio>

#include "l10n/localization.h"
#include "log/host_log.h"

namespace kestrova::pipeline {
namespace {

const char16_t* as_utf16(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");
    return reinterpret_cast<const char16_t*>(text.c_str());
}

std::wstring one_decimal(double value) {
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%.1f", value);
    return text;
}

} // namespace

std::wstring session_text(const core_session& session) {
    return tr_filled(key::session_line, {{L"{battles}", tr_count(key::session_battles, session.battles)},
                                         {L"{wins}", tr_count(key::session_wins, session.wins)},
                                         {L"{p}", one_decimal(session.win_percent)},
                                         {L"{d}", std::to_wstring(std::llround(session.avg_damage))}});
}

SessionTracker::SessionTracker(std::function<void(const core_session&)> on_figures, SessionTiming timing)
    : on_figures_(std::move(on_figures)), timing_(timing),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

void SessionTracker::battle_captured(SessionBattle battle) {
    const std::lock_guard lock(mutex_);
    captured_ = std::move(battle);
}

void SessionTracker::battle_ended() {
    {
        const std::lock_guard lock(mutex_);
        if (!captured_) {
            return; // a battle without a recorded capture has nothing to follow
        }
        ended_ = std::move(captured_);
        captured_.reset();
    }
    wake_.notify_all();
}

std::optional<core_session> SessionTracker::figures() const {
    const std::lock_guard lock(mutex_);
    return figures_;
}

void SessionTracker::run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        std::optional<SessionBattle> battle;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return ended_.has_value(); })) {
                return;
            }
            battle = std::move(ended_);
            ended_.reset();
        }
        follow(*battle, stop);
    }
}

void SessionTracker::follow(const SessionBattle& battle, const std::stop_token& stop) {
    core_career at_start{};
    if (core_battle_start_career(as_utf16(battle.history), battle.battle_id, &at_start) != 0) {
        log_to_file(L"Session: the history holds no career counts for battle " +
                    std::to_wstring(battle.battle_id));
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!first_start_) {
            first_start_ = at_start;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + timing_.patience;
    for (;;) {
        core_career now{};
        core_export_cause cause{};
        const std::int32_t asked =
            core_fetch_career(battle.author_account_id, battle.publisher, &now, &cause);
        const bool refused =
            asked == 2 && (cause.kind == CORE_EXPORT_ID_REFUSED || cause.kind == CORE_EXPORT_NO_ID);
        if (asked == 1 || refused) {
            // hidden, or no id the service takes: asking again would only spend the budget
            const std::lock_guard lock(mutex_);
            if (!told_unavailable_) {
                told_unavailable_ = true;
                log_message(tr(key::session_unavailable));
            }
            return;
        }
        if (asked == 0 && now.battles > at_start.battles) {
            const std::int32_t outcome =
                core_settle_battle(as_utf16(battle.history), battle.battle_id, &at_start, &now);
            log_to_file(L"Session: battle " + std::to_wstring(battle.battle_id) + L" outcome " +
                        std::to_wstring(outcome) + L" (0 unknown, 1 win, 2 loss, 3 draw)");
            core_session session{};
            core_career first{};
            {
                const std::lock_guard lock(mutex_);
                first = *first_start_;
            }
            if (core_session_figures(&first, &now, &session) == 0) {
                {
                    const std::lock_guard lock(mutex_);
                    figures_ = session;
                }
                log_message(session_text(session));
                if (on_figures_) {
                    on_figures_(session);
                }
            }
            return;
        }
        if (std::chrono::steady_clock::now() + timing_.period > deadline) {
            log_to_file(L"Session: battle " + std::to_wstring(battle.battle_id) +
                        L" did not show in the author's statistics in time");
            return;
        }
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, stop, timing_.period, [this] { return ended_.has_value(); })) {
            return; // a newer battle has ended: its own start counts tell its result
        }
        if (stop.stop_requested()) {
            return;
        }
    }
}

} // namespace kestrova::pipeline
