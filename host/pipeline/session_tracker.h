#pragma once

// The player's own session: after each captured battle ends, the author's career counts are asked
// for until the battle shows in them; its outcome goes into the battle history, and the session's
// figures (the counts now minus those at the start of its first battle) are told.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include <kestrova/core.h>

namespace kestrova::pipeline {

// "Session: 3 battles, 2 wins (66.7 %), 1333 avg damage" in the current language.
std::wstring session_text(const core_session& session);

// A battle the history recorded, as the session follows it.
struct SessionBattle {
    std::int64_t battle_id = 0;
    std::uint32_t author_account_id = 0;
    std::uint8_t publisher = 0;
    std::wstring history; // the history file that holds the battle
};

struct SessionTiming {
    std::chrono::milliseconds period{15'000};    // between two requests
    std::chrono::milliseconds patience{180'000}; // after the battle's end, then it is given up
};

class SessionTracker {
public:
    // `on_figures` hears each new result on the tracker's thread.
    explicit SessionTracker(std::function<void(const core_session&)> on_figures = {},
                            SessionTiming timing = SessionTiming());
    SessionTracker(const SessionTracker&) = delete;
    SessionTracker& operator=(const SessionTracker&) = delete;
    ~SessionTracker() = default;

    // A capture recorded this battle (the latest capture of a battle counts).
    void battle_captured(SessionBattle battle);
    // The live file is gone: the battle captured last is asked for. A battle still being asked for
    // gives way, since the counts now cover both.
    void battle_ended();
    // The latest figures; nothing before the first result.
    [[nodiscard]] std::optional<core_session> figures() const;

private:
    void run(const std::stop_token& stop);
    // Asks until the battle shows, the patience runs out, a newer battle ends or the tracker stops.
    void follow(const SessionBattle& battle, const std::stop_token& stop);

    std::function<void(const core_session&)> on_figures_;
    SessionTiming timing_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<SessionBattle> captured_;
    std::optional<SessionBattle> ended_;
    std::optional<core_career> first_start_;
    std::optional<core_session> figures_;
    bool told_unavailable_ = false;
    std::jthread thread_; // last: it starts once the members it uses exist, and is stopped first
};

} // namespace kestrova::pipeline
