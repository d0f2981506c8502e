/*
 * Asks the service about each record that names a tank, one request cycle per record, and writes
 * the figures back into the record. fetch_tank_statistics clears old figures, builds up to four
 * clients and runs one thread on each; the threads share a TankPass and draw record indices from
 * its atomic counter. The garage in each answer goes through tank_answer_of and
 * apply_tank_statistics, and is stored for the caller on request. The threads must have ended
 * before answered() is called, because it reads the refusal text without the lock.
 */
#include "stats/tank_statistics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "stats/service_request.h"
#include "stats/stats_response.h"

namespace kestrova::core {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int tank_attempts = 3;
constexpr std::size_t max_in_flight = 4;
// a whole garage: some 130 bytes a tank, so that even 1,500 tanks take a fifth of this
constexpr std::size_t tank_body_limit = 1u << 20;

std::string tank_request_url(std::string_view base, std::string_view application_id,
                             const PlayerRecord& record) {
    std::string url(base);
    url += "/wotb/tanks/stats/?application_id=";
    url += application_id;
    url += "&account_id=" + std::to_string(record.account_id);
    url += "&fields=tank_id,all.battles,all.wins,all.damage_dealt,all.frags,all.spotted,"
           "all.dropped_capture_points";
    return url;
}

void clear_tank_figures(PlayerRecord& record) {
    record.tank_battles.reset();
    record.tank_win_rate.reset();
    record.tank_avg_damage.reset();
    record.rating.reset();
    record.tank_rating.reset();
}

// The records a pass asks about; every record's tank figures are cleared first, so that none keeps
// figures of an earlier pass.
std::vector<PlayerRecord*> records_with_tank(std::vector<PlayerRecord>& records) {
    std::vector<PlayerRecord*> wanted;
    // The result points into records, so that vector must not be resized until the pass is over.
    for (PlayerRecord& record : records) {
        clear_tank_figures(record);
        if (record.tank_id) {
            wanted.push_back(&record);
        }
    }
    return wanted;
}

// One client per thread: a client serves one thread at a time.
std::expected<std::vector<HttpClient>, std::string> pass_clients(std::size_t wanted,
                                                                 const StatisticsService& service) {
    std::vector<HttpClient> clients;
    // Two records get two clients and ten get four. If one client cannot be built, the whole pass
    // fails before its first request.
    for (std::size_t i = 0; i < std::min(max_in_flight, wanted); ++i) {
        auto client = statistics_client(tank_body_limit);
        if (!client) {
            return std::unexpected(std::string(service.builder_failed));
        }
        clients.push_back(std::move(*client));
    }
    return clients;
}

// What the threads of one pass share: the next record to ask about, the answers so far and the first
// refusal, which stops every thread.
class TankPass {
public:
    TankPass(std::span<PlayerRecord* const> wanted, const Endpoint& endpoint,
             const StatisticsService& service, const RetryPause& pause, std::chrono::milliseconds budget,
             Garages* garages)
        : wanted_(wanted), endpoint_(endpoint), service_(service), pause_(pause),
          deadline_(Clock::now() + budget), garages_(garages) {}

    // The work of one thread.
    void run(HttpClient& client) {
        // each thread learns for itself which ids the service refuses
        IdRotation ids(endpoint_.application_ids);
        // Each index goes to one thread alone, so no two threads write the same record. refused_
        // is looked at between records only; a request already under way runs on.
        for (std::size_t i = next_++; i < wanted_.size() && !refused_; i = next_++) {
            ask(client, ids, i);
        }
    }

    std::expected<std::size_t, std::string> answered() const {
        if (refused_) {
            return std::unexpected(refusal_);
        }
        // One answer is enough for success; the caller sees from the two counts of TankPassCount
        // how many records went without.
        if (answered_ == 0) {
            return std::unexpected(std::string(service_.retries_exhausted));
        }
        return answered_.load();
    }

private:
    void ask(HttpClient& client, IdRotation& ids, std::size_t i) {
        PlayerRecord& record = *wanted_[i];
        GarageAnswer answer;
        const ServiceRequest request{
            [&](std::string_view id) { return tank_request_url(endpoint_.base_url, id, record); },
            [&](std::string_view body) -> std::optional<AnswerHeader> {
                auto read = parse_garage_body(body, record.account_id);
                if (!read) {
                    return std::nullopt;
                }
                // The whole garage is kept for the steps after the request, while the header alone
                // is returned, which is all a refusal rule needs.
                answer = std::move(*read);
                return static_cast<const AnswerHeader&>(answer);
            },
            tank_attempts, deadline_};
        const FetchStep step{i + 1, wanted_.size(), 1, 0, tank_attempts};
        const auto sent = send_with_rotation(client, service_, ids, i, request, step, nullptr, pause_);
        if (sent) {
            // tank_id is set here, as records_with_tank picks no record without one. This has to
            // come before the tanks are moved out of answer below.
            apply_tank_statistics(tank_answer_of(answer, record.account_id, *record.tank_id), record);
            if (garages_ != nullptr && answer.has_data && answer.kind == GarageAnswer::Kind::list) {
                const std::lock_guard lock(garages_mutex_);
                // The first garage stored for an account stays when a second record names the same
                // account.
                garages_->try_emplace(record.account_id, std::move(answer.tanks));
            }
            ++answered_;
        } else if (sent.error().cause != FailureCause::service_unavailable) {
            // refused ids, or another error of the service: more requests cannot help
            const std::lock_guard lock(refusal_mutex_);
            // Several threads may be refused at once; exchange lets only the first set the
            // message.
            if (!refused_.exchange(true)) {
                refusal_ = sent.error().message;
            }
        }
    }

    std::span<PlayerRecord* const> wanted_;
    const Endpoint& endpoint_;
    const StatisticsService& service_;
    const RetryPause& pause_;
    // Fixed when the pass is built, so the budget covers all records together and not each
    // request.
    const Clock::time_point deadline_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> answered_{0};
    std::atomic<bool> refused_{false};
    std::mutex refusal_mutex_;
    std::string refusal_;
    // May be null, in which case no garages are kept.
    Garages* garages_;
    std::mutex garages_mutex_;
};

} // namespace

std::expected<TankPassCount, std::string> fetch_tank_statistics(std::vector<PlayerRecord>& records,
                                                                Publisher publisher, const RetryPause& pause,
                                                                std::chrono::milliseconds budget,
                                                                Garages* garages) {
    const StatisticsService& service = statistics_service(publisher);
    const std::vector<PlayerRecord*> wanted = records_with_tank(records);
    if (wanted.empty()) {
        // Success without reading the settings or building a client, so a missing endpoint is no
        // error here.
        return TankPassCount{0, 0};
    }
    const auto endpoint = endpoint_for(publisher);
    if (!endpoint) {
        return std::unexpected(endpoint.error().message);
    }
    auto clients = pass_clients(wanted.size(), service);
    if (!clients) {
        return std::unexpected(std::move(clients.error()));
    }
    TankPass pass(wanted, *endpoint, service, pause, budget, garages);
    {
        // The block ends before answered() is called because the destructors of the jthreads join
        // them there; pass and the clients, which the threads use by reference, outlive it.
        std::vector<std::jthread> threads;
        for (HttpClient& client : *clients) {
            threads.emplace_back([&pass, &client] { pass.run(client); });
        }
    }
    const auto answered = pass.answered();
    if (!answered) {
        return std::unexpected(answered.error());
    }
    return TankPassCount{wanted.size(), *answered};
}

} // namespace kestrova::core
