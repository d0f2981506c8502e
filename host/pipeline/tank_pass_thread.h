#pragma once

// The core's second pass over a players file (the statistics in each player's tank) on a thread of
// its own. Against a slow or failing service a pass takes seconds: on the F1 path it would hold up
// the hotkey loop, on the monitor's it would keep the monitor from seeing the battle end, and so from
// capturing the next one.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "capture/client_kind.h"

namespace kestrova::pipeline {

class TankPassThread {
public:
    // `before_pass` runs on the pass's thread before each pass (the Run waits there for the overlay
    // to show its rows, so that the pass's requests never compete with the first paint).
    explicit TankPassThread(std::function<void()> before_pass = {});
    TankPassThread(const TankPassThread&) = delete;
    TankPassThread& operator=(const TankPassThread&) = delete;
    // Lets a running pass finish; one still waiting is dropped.
    ~TankPassThread() = default;

    // Runs a pass over `players_file` once the current one is done; a waiting pass gives way to it,
    // since only the newest battle's file is shown.
    // `battle_id`: the battle's row in the history (0: none), which then gains the tank figures.
    void request(std::wstring players_file, ClientKind client_kind, std::int64_t battle_id = 0);

private:
    struct Pass {
        std::wstring players_file;
        ClientKind client_kind;
        std::int64_t battle_id;
    };
    void run(const std::stop_token& stop);

    std::function<void()> before_pass_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Pass> waiting_;
    std::jthread thread_; // last: it starts once the members it uses exist, and is stopped first
};

} // namespace kestrova::pipeline
