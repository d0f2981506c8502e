/*
 * Turns captures and battle ends into session figures on one thread. battle_captured and
 * battle_ended merely queue events; run replays them through captured and ended, and calls ask
 * when a request for the followed battle is due. Start counts from the history and counts fetched
 * by ask both go to observe, which settles battles through the ledger and lets tell publish new
 * figures. mutex_ guards the queue, the stop flag and figures_; the other changing state belongs
 * to the tracker thread and is used without a lock.
 */
#include "pipeline/session_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "l10n/localization.h"
#include "log/host_log.h"
#include "settings/publishers.h"

namespace kestrova::pipeline {
namespace {

// The result points into `text` and is good only while that string lives unchanged.
const char16_t* as_utf16(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");
    return reinterpret_cast<const char16_t*>(text.c_str());
}

CareerCounts counts_of(const core_career& career) {
    return {career.battles, career.wins, career.losses, career.damage_dealt};
}

// Filled by position, so the order here must follow the order of core_career's fields.
core_career career_of(const CareerCounts& counts) {
    return {counts.battles, counts.wins, counts.losses, counts.damage_dealt};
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
    : on_figures_(std::move(on_figures)), timing_(timing), thread_([this] { run(); }) {}

SessionTracker::~SessionTracker() {
    {
        const std::lock_guard lock(mutex_);
        // Events still queued at this point are dropped: run checks this flag before it takes the
        // queue.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SessionTracker::battle_captured(SessionBattle battle) {
    {
        const std::lock_guard lock(mutex_);
        events_.push_back({std::move(battle), Clock::now()});
    }
    wake_.notify_all();
}

void SessionTracker::battle_ended() {
    {
        const std::lock_guard lock(mutex_);
        // The time is taken here, not when the thread gets to the event, so a slow request in
        // between does not lengthen the patience.
        events_.push_back({std::nullopt, Clock::now()});
    }
    wake_.notify_all();
}

std::optional<core_session> SessionTracker::figures() const {
    const std::lock_guard lock(mutex_);
    return figures_;
}

void SessionTracker::run() {
    for (;;) {
        // Gives up as soon as the next request would fall past the deadline, instead of sleeping
        // towards it. With the default timing and a battle that ended at 0 s, a last request at
        // 165 s still allows one at 180 s, while one at 170 s would lead to 185 s and ends the
        // wait.
        if (followed_ && next_request() > followed_->ended_at + timing_.patience) {
            log_to_file(L"Session: battle " + std::to_wstring(followed_->battle.battle_id) +
                        L" did not show in the author's statistics in time");
            followed_.reset();
        }
        std::deque<Event> events;
        {
            std::unique_lock lock(mutex_);
            const auto has_events = [this] {
                return stopping_ || !events_.empty();
            };
            if (followed_) {
                // Running into the timeout is the normal way to a request: the queue is then empty
                // and the check after the event loop finds the request due.
                wake_.wait_until(lock, next_request(), has_events);
            } else {
                wake_.wait(lock, has_events);
            }
            if (stopping_) {
                return;
            }
            // Takes the whole queue at once so that the handlers and a slow request run unlocked,
            // and callers of battle_captured or figures are not held up by them.
            events.swap(events_);
        }
        for (const Event& event : events) {
            if (event.captured) {
                captured(*event.captured);
            } else {
                ended(event.at);
            }
        }
        // Checked after the events, since they may have replaced or dropped the followed battle,
        // or woken the thread before the request was due.
        if (followed_ && Clock::now() >= next_request()) {
            ask();
        }
    }
}

// Needs followed_ to be set. With a period of 15 s and a last request at 100 s, a battle that
// ended at 105 s is asked about at 115 s, and one that ended at 130 s at once.
SessionTracker::Clock::time_point SessionTracker::next_request() const {
    // one budget for the whole session: a battle that ends soon after a request waits its turn
    return last_request_ ? std::max(followed_->ended_at, *last_request_ + timing_.period)
                         : followed_->ended_at;
}

void SessionTracker::captured(const SessionBattle& battle) {
    const auto owner = [](const SessionBattle& b) {
        return std::tie(b.publisher, b.region, b.author_account_id);
    };
    if (session_ && owner(*session_) != owner(battle)) {
        // another player's counts say nothing of this one's battles
        std::wstring whose =
            std::to_wstring(battle.author_account_id) + L", " + publisher_entry(battle.publisher).name;
        if (!battle.region.empty()) {
            whose += L" " + battle.region;
        }
        log_message(tr_filled(key::session_new_account, {{L"{a}", whose}}));
        // Everything tied to the old account is cleared, but last_request_ stays, so the period
        // between requests holds across the change.
        ledger_ = SessionLedger();
        captured_ids_.clear();
        first_start_.reset();
        told_battles_ = 0;
        followed_.reset();
        live_.reset();
        told_unavailable_ = false;
        const std::lock_guard lock(mutex_);
        figures_.reset();
    }
    // Set before the check for a repeated capture, so a repeat still updates the history path that
    // settle uses.
    session_ = battle;
    if (!captured_ids_.insert(battle.battle_id).second) {
        return; // captured again (a roster retry, F1): its place and its start counts are known
    }
    // live_ is cleared when a battle ends, so a different id here means that no end was handled
    // for the earlier battle.
    if (live_ && live_->battle_id != battle.battle_id) {
        ledger_.forget(live_->battle_id); // a later capture of the battle took its place
    }
    live_ = battle;
    core_career at_start{};
    std::optional<CareerCounts> start;
    if (core_battle_start_career(as_utf16(battle.history), battle.battle_id, &at_start) == 0) {
        start = counts_of(at_start);
    } else {
        log_to_file(L"Session: the history holds no career counts for battle " +
                    std::to_wstring(battle.battle_id));
    }
    // Added before observe runs, so that the ledger already knows this battle when it gets the
    // counts.
    ledger_.add(battle.battle_id, start);
    if (start) {
        if (!first_start_) {
            // The baseline for the figures. With 1000 battles here, tell stays quiet until the
            // counts show at least 1001.
            first_start_ = start;
            told_battles_ = start->battles;
        }
        // Start counts are as good as fetched ones: they can settle earlier battles and end the
        // following of one without a request.
        observe(*start);
    }
}

void SessionTracker::ended(Clock::time_point at) {
    if (!live_) {
        return; // nothing was captured since the last end
    }
    if (ledger_.holds(live_->battle_id)) {
        followed_ = Followed{*live_, at};
    } else {
        followed_.reset(); // no counts to tell it by; an older battle gives way all the same
    }
    // Without this the next capture would take the ended battle for an abandoned one and make the
    // ledger forget it.
    live_.reset();
}

void SessionTracker::ask() {
    // Refers into followed_, so it must not be used after the resets below.
    const SessionBattle& battle = followed_->battle;
    core_career now{};
    core_export_cause cause{};
    const std::int32_t asked = core_fetch_career(battle.author_account_id, battle.publisher, &now, &cause);
    // from the answer: a slow request, or one retried after pauses, leaves the whole period free
    last_request_ = Clock::now();
    // Other causes under code 2 are not final: the battle stays followed and is asked about again
    // after the period, until the patience runs out.
    const bool refused =
        asked == 2 && (cause.kind == CORE_EXPORT_ID_REFUSED || cause.kind == CORE_EXPORT_NO_ID);
    if (asked == 1 || refused) {
        // hidden, or no id the service takes: asking again would only spend the budget
        if (!told_unavailable_) {
            told_unavailable_ = true;
            log_message(tr(key::session_unavailable));
        }
        followed_.reset();
        return;
    }
    if (asked == 0) {
        observe(counts_of(now));
    }
}

void SessionTracker::observe(const CareerCounts& counts) {
    // Battles are settled before the figures are told, so the outcomes have been handed to the
    // history when on_figures_ hears of them.
    for (const SettledBattles& settled : ledger_.observe(counts)) {
        settle(settled);
    }
    tell(counts);
    if (followed_ &&
        (!ledger_.holds(followed_->battle.battle_id) || ledger_.counted(followed_->battle.battle_id))) {
        // the counts have shown it; what is left waits for a battle that has not ended yet
        followed_.reset();
    }
}

void SessionTracker::settle(const SettledBattles& settled) {
    std::wstring ids;
    for (const std::int64_t id : settled.battle_ids) {
        ids += (ids.empty() ? L"" : L", ") + std::to_wstring(id);
    }
    if (!settled.before) {
        log_to_file(L"Session: battles " + ids + L" cannot be told apart in the author's counts; no outcome");
        return;
    }
    const core_career before = career_of(*settled.before);
    const core_career after = career_of(settled.after);
    // session_ is set here, because captured sets it before anything enters the ledger. One call
    // covers the whole group, with the counts on either side of it.
    const std::int32_t outcome =
        core_settle_battles(as_utf16(session_->history), settled.battle_ids.data(),
                            static_cast<std::int32_t>(settled.battle_ids.size()), &before, &after);
    log_to_file(L"Session: battles " + ids + L" outcome " + std::to_wstring(outcome) +
                L" (0 unknown, 1 win, 2 loss, 3 draw)");
}

void SessionTracker::tell(const CareerCounts& now) {
    // Counts that have not grown are ignored, so a repeated or outdated answer tells nothing
    // twice.
    if (!first_start_ || now.battles <= told_battles_) {
        return;
    }
    const core_career first = career_of(*first_start_);
    const core_career counts = career_of(now);
    core_session session{};
    // A failure leaves told_battles_ as it was, so the next counts are tried again.
    if (core_session_figures(&first, &counts, &session) != 0) {
        return;
    }
    told_battles_ = now.battles;
    {
        const std::lock_guard lock(mutex_);
        figures_ = session;
    }
    log_message(session_text(session));
    if (on_figures_) {
        // Called without the lock and after figures_ is stored, so the listener may call figures()
        // and gets this result.
        on_figures_(session);
    }
}

} // namespace kestrova::pipeline
