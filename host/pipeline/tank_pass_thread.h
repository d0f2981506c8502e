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
    // Runs `pass` over a players file on the thread; `is_current` tells whether a file is still the
    // one the overlay shows (only that file's pass is worth its requests). `before_pass` runs on the
    // pass's thread before each pass (the Run waits there for the overlay to show its rows, so that
    // the pass's requests never compete with the first paint).
    // `battle_id`: the battle's row in the history (0: none), which then gains the tank figures.
    using Pass =
        std::function<void(const std::wstring& players_file, ClientKind client_kind, std::int64_t battle_id)>;
    TankPassThread(Pass pass, std::function<bool(const std::wstring& players_file)> is_current,
                   std::function<void()> before_pass = {});
    TankPassThread(const TankPassThread&) = delete;
    TankPassThread& operator=(const TankPassThread&) = delete;
    // Lets a running pass finish; one still waiting is dropped.
    ~TankPassThread() = default;

    // Runs a pass over `players_file` once the current one is done, when the file is still the
    // current one then. A request for a file that is not current now is dropped: a roster retry of an
    // older battle that returns late never pushes out the newest battle's pass.
    void request(std::wstring players_file, ClientKind client_kind, std::int64_t battle_id = 0);

private:
    struct Request {
        std::wstring players_file;
        ClientKind client_kind;
        std::int64_t battle_id;
    };
    void run(const std::stop_token& stop);

    Pass pass_;
    std::function<bool(const std::wstring&)> is_current_;
    std::function<void()> before_pass_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Request> waiting_;
    std::jthread thread_; // last: it starts once the members it uses exist, and is stopped first
};

} // namespace kestrova::pipeline
