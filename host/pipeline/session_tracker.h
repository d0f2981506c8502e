#pragma once

// The player's own session: after a captured battle ends, the author's career counts are asked for
// until they show it; each battle's outcome goes into the battle history once the counts tell it
// apart from the battles around it (session_ledger.h), and the session's figures (the counts now
// minus those at the start of its first battle) are told whenever the counts move.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <kestrova/core.h>

#include "pipeline/session_ledger.h"

namespace kestrova::pipeline {

// "Session: 3 battles, 2 wins (66.7 %), 1333 avg damage" in the current language.
std::wstring session_text(const core_session& session);

// A battle the history recorded, as the session follows it. A session belongs to one publisher,
// region and author account.
struct SessionBattle {
    std::int64_t battle_id = 0;
    std::uint32_t author_account_id = 0;
    std::uint8_t publisher = 0;
    std::wstring region;  // the publisher's region the battle's statistics came from; empty when none
    std::wstring history; // the history file that holds the battle
};

struct SessionTiming {
    std::chrono::milliseconds period{15'000};    // at least this between two requests
    std::chrono::milliseconds patience{180'000}; // after the followed battle's end, then it is given up
};

class SessionTracker {
public:
    // `on_figures` hears each new result on the tracker's thread.
    explicit SessionTracker(std::function<void(const core_session&)> on_figures = {},
                            SessionTiming timing = SessionTiming());
    SessionTracker(const SessionTracker&) = delete;
    SessionTracker& operator=(const SessionTracker&) = delete;
    ~SessionTracker();

    // A capture recorded this battle (the latest capture of a battle counts). A battle of another
    // publisher, region or author starts a new session.
    void battle_captured(SessionBattle battle);
    // The live file is gone: the battle captured last is followed from now on, and only it, since
    // the counts that show it show the older battles too.
    void battle_ended();
    // The latest figures of the session; nothing before its first result.
    [[nodiscard]] std::optional<core_session> figures() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Event {
        std::optional<SessionBattle> captured; // none: the battle captured last ended
        Clock::time_point at;
    };
    struct Followed {
        SessionBattle battle;
        Clock::time_point ended_at;
    };

    void run();
    void captured(const SessionBattle& battle);
    void ended(Clock::time_point at);
    void ask();
    void observe(const CareerCounts& counts);
    void settle(const SettledBattles& settled);
    void tell(const CareerCounts& now);
    [[nodiscard]] Clock::time_point next_request() const;

    std::function<void(const core_session&)> on_figures_;
    SessionTiming timing_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;               // under mutex_
    std::deque<Event> events_;            // under mutex_
    std::optional<core_session> figures_; // under mutex_
    // the tracker thread's own
    std::optional<SessionBattle> session_; // the latest battle of the session: whose it is
    std::optional<SessionBattle> live_;    // captured and not ended yet
    std::set<std::int64_t> captured_ids_;  // every battle of the session captured so far
    SessionLedger ledger_;
    std::optional<CareerCounts> first_start_;
    std::uint64_t told_battles_ = 0;
    std::optional<Followed> followed_;
    std::optional<Clock::time_point> last_request_;
    bool told_unavailable_ = false;
    // last: it starts once the members it uses exist. A plain condition variable and flag, not a
    // stop token: waits on a stop token were seen to miss their wake-up at exit under mingw's runtime
    std::thread thread_;
};

} // namespace kestrova::pipeline
