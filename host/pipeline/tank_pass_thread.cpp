/*
 * Runs passes one at a time on its own thread, fed through the single slot waiting_. request fills
 * the slot and run empties it; mutex_ guards nothing else. is_current_ is called on the requesting
 * thread and on the pass's thread, so it must stand calls from both at once.
 */
#include "pipeline/tank_pass_thread.h"

namespace kestrova::pipeline {

TankPassThread::TankPassThread(Pass pass, std::function<bool(const std::wstring&)> is_current,
                               std::function<void()> before_pass)
    : pass_(std::move(pass)), is_current_(std::move(is_current)), before_pass_(std::move(before_pass)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

void TankPassThread::request(std::wstring players_file, ClientKind client_kind, std::int64_t battle_id) {
    if (!is_current_(players_file)) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // Replaces a request still waiting: of three made during one long pass, the last is kept.
        waiting_ = Request{std::move(players_file), client_kind, battle_id};
    }
    wake_.notify_one();
}

void TankPassThread::run(const std::stop_token& stop) {
    for (;;) {
        std::unique_lock lock(mutex_);
        if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) {
            return; // stopped
        }
        const Request next = std::move(*waiting_);
        waiting_.reset();
        // Released before the slow part, so request() can fill the slot again without waiting for
        // the pass.
        lock.unlock();
        if (before_pass_) {
            before_pass_();
        }
        // a later capture may have published its own file while this one waited
        if (is_current_(next.players_file)) {
            pass_(next.players_file, next.client_kind, next.battle_id);
        }
    }
}

} // namespace kestrova::pipeline
