#include "stats/tank_statistics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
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
// one account, one tank: an answer of a few hundred bytes
constexpr std::size_t tank_body_limit = 1u << 20;

std::string tank_request_url(std::string_view base, std::string_view application_id,
                             const PlayerRecord& record) {
    std::string url(base);
    url += "/wotb/tanks/stats/?application_id=";
    url += application_id;
    url += "&account_id=" + std::to_string(record.account_id);
    url += "&tank_id=" + std::to_string(*record.tank_id);
    url += "&fields=tank_id,all.battles,all.wins,all.damage_dealt";
    return url;
}

void clear_tank_figures(PlayerRecord& record) {
    record.tank_battles.reset();
    record.tank_win_rate.reset();
    record.tank_avg_damage.reset();
}

} // namespace

std::expected<TankPassCount, std::string> fetch_tank_statistics(std::vector<PlayerRecord>& records,
                                                                Publisher publisher, const RetryPause& pause,
                                                                std::chrono::milliseconds budget) {
    const StatisticsService& service = statistics_service(publisher);
    std::vector<PlayerRecord*> wanted;
    for (PlayerRecord& record : records) {
        clear_tank_figures(record);
        if (record.tank_id) {
            wanted.push_back(&record);
        }
    }
    TankPassCount count{wanted.size(), 0};
    if (wanted.empty()) {
        return count;
    }
    const auto endpoint = endpoint_for(publisher);
    if (!endpoint) {
        return std::unexpected(endpoint.error().message);
    }
    // one client per thread: a client serves one thread at a time
    std::vector<HttpClient> clients;
    for (std::size_t i = 0; i < std::min(max_in_flight, wanted.size()); ++i) {
        auto client = statistics_client(tank_body_limit);
        if (!client) {
            return std::unexpected(std::string(service.builder_failed));
        }
        clients.push_back(std::move(*client));
    }

    const auto deadline = Clock::now() + budget;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> answered{0};
    std::atomic<bool> refused{false};
    std::mutex refusal_mutex;
    std::string refusal;
    const auto work = [&](HttpClient& client) {
        // each thread learns for itself which ids the service refuses
        IdRotation ids(endpoint->application_ids);
        for (std::size_t i = next++; i < wanted.size() && !refused; i = next++) {
            PlayerRecord& record = *wanted[i];
            StatisticsAnswer answer;
            const ServiceRequest request{
                [&](std::string_view id) { return tank_request_url(endpoint->base_url, id, record); },
                [&](std::string_view body) -> std::optional<AnswerHeader> {
                    auto read = parse_tank_statistics_body(body, record.account_id, *record.tank_id);
                    if (!read) {
                        return std::nullopt;
                    }
                    answer = std::move(*read);
                    return static_cast<const AnswerHeader&>(answer);
                },
                tank_attempts, deadline};
            const FetchStep step{i + 1, wanted.size(), 1, 0, tank_attempts};
            const auto sent = send_with_rotation(client, service, ids, i, request, step, nullptr, pause);
            if (sent) {
                apply_tank_statistics(answer, record);
                ++answered;
            } else if (sent.error().cause != FailureCause::service_unavailable) {
                // refused ids, or another error of the service: more requests cannot help
                const std::lock_guard lock(refusal_mutex);
                if (!refused.exchange(true)) {
                    refusal = sent.error().message;
                }
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (HttpClient& client : clients) {
            threads.emplace_back(work, std::ref(client));
        }
    }
    if (refused) {
        return std::unexpected(refusal);
    }
    count.answered = answered;
    if (count.answered == 0) {
        return std::unexpected(std::string(service.retries_exhausted));
    }
    return count;
}

} // namespace kestrova::core
