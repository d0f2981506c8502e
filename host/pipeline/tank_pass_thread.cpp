#include "pipeline/tank_pass_thread.h"

#include "pipeline/capture_steps.h"

namespace kestrova::pipeline {

TankPassThread::TankPassThread(std::function<void()> before_pass)
    : before_pass_(std::move(before_pass)), thread_([this](const std::stop_token& stop) { run(stop); }) {}

void TankPassThread::request(std::wstring players_file, ClientKind client_kind, std::int64_t battle_id) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = Pass{std::move(players_file), client_kind, battle_id};
    }
    wake_.notify_one();
}

void TankPassThread::run(const std::stop_token& stop) {
    for (;;) {
        std::unique_lock lock(mutex_);
        if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) {
            return; // stopped
        }
        const Pass pass = std::move(*waiting_);
        waiting_.reset();
        lock.unlock();
        if (before_pass_) {
            before_pass_();
        }
        add_tank_statistics(pass.players_file, pass.client_kind, pass.battle_id);
    }
}

} // namespace kestrova::pipeline
