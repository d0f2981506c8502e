#include "stats/statistics.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>

#include "config/service_settings.h"
#include "http/http_client.h"
#include "log/core_log.h"
#include "stats/statistics_service.h"
#include "stats/stats_response.h"

namespace kestrova::core {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view user_agent = "Kestrova by Dravik/1.0";
constexpr auto request_timeout = 8s;
constexpr std::size_t batch_size = 100;
constexpr int max_attempts = 10;
constexpr auto backoff_step = 400ms;

std::string request_url(std::string_view base, std::string_view application_id,
                        std::span<const std::uint32_t> ids) {
    std::string url(base);
    url += "/wotb/account/info/?application_id=";
    url += application_id;
    url += "&account_id=";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i != 0) {
            url += ',';
        }
        url += std::to_string(ids[i]);
    }
    return url;
}

} // namespace

void sleep_for_retry(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

std::expected<ServiceEndpoint, std::string> service_endpoint(Publisher publisher) {
    auto ids = publisher == Publisher::Lesta ? lesta_application_ids() : wg_application_ids();
    if (!ids) {
        return std::unexpected(std::move(ids.error()));
    }
    return ServiceEndpoint{
        publisher == Publisher::Lesta ? lesta_api_host() : wg_api_host(current_wg_region()), std::move(*ids)};
}

std::optional<HttpClient> statistics_client(std::size_t body_limit) {
    return HttpClient::create(std::string(user_agent), request_timeout, body_limit);
}

std::expected<StatisticsAnswer, RequestFailure>
request_answer(HttpClient& client, const StatisticsService& service, const ServiceRequest& request,
               const ReadAnswer& read, FetchStep step, FetchObserver* observer, const RetryPause& pause) {
    const std::string tag(service.log_tag);
    const auto suffix = [&request](int attempt) {
        return " (attempt " + std::to_string(attempt) + "/" + std::to_string(request.max_attempts) + ")";
    };
    core_log(tag + "GET " + request.shown_url);
    step.attempts = request.max_attempts;
    for (int attempt = 1;; ++attempt) {
        step.attempt = attempt;
        if (request.before_attempt && !request.before_attempt()) {
            return std::unexpected(RequestFailure{std::string(service.retries_exhausted), false});
        }
        if (observer != nullptr) {
            observer->sending(step);
        }
        const auto response = client.get(request.url);
        std::string reason;
        if (!response) {
            core_log(tag + "network error for " + request.shown_url + suffix(attempt));
            reason = "no answer: " + response.error().reason;
        } else if (response->status < 200 || response->status > 299) {
            core_log(tag + "http=" + std::to_string(response->status) + " for " + request.shown_url +
                     suffix(attempt));
            reason = "HTTP status " + std::to_string(response->status);
        } else if (!response->body) {
            reason = "the answer was cut off or too large";
        } else if (auto document = read(*response->body)) {
            if (auto refusal = service.document_error(*document)) {
                return std::unexpected(RequestFailure{std::move(*refusal), true});
            }
            return std::move(*document);
        } else {
            // like an unreadable body, a silent failed attempt in the log
            reason = "the answer is not a statistics document";
        }
        const bool last = attempt == request.max_attempts;
        const auto pause_length = backoff_step * attempt;
        if (observer != nullptr) {
            observer->failed(step, reason,
                             last ? std::nullopt : std::optional<std::chrono::milliseconds>(pause_length));
        }
        if (last) {
            return std::unexpected(RequestFailure{std::string(service.retries_exhausted), false});
        }
        pause(pause_length);
    }
}

std::expected<void, std::string> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                                                  FetchObserver* observer, const RetryPause& pause) {
    const StatisticsService& service = statistics_service(publisher);
    const auto endpoint = service_endpoint(publisher);
    if (!endpoint) {
        // the one place a user can learn which setting to mend; it never holds an id
        core_log(std::string(service.log_tag) + endpoint.error());
        return std::unexpected(std::string(service.builder_failed) + ": " + endpoint.error());
    }
    auto client = statistics_client();
    if (!client) {
        return std::unexpected(std::string(service.builder_failed));
    }
    std::vector<std::uint32_t> ids;
    ids.reserve(records.size());
    for (const auto& record : records) {
        ids.push_back(record.account_id);
    }
    const std::span<const std::uint32_t> all(ids);
    for (std::size_t first = 0, batch = 0; first < all.size(); first += batch_size, ++batch) {
        const auto batch_ids = all.subspan(first, std::min(batch_size, all.size() - first));
        const auto& application_id = endpoint->application_ids[batch % endpoint->application_ids.size()];
        // the application id is a credential: the log shows a mask in its place
        const ServiceRequest request{request_url(endpoint->base_url, application_id, batch_ids),
                                     request_url(endpoint->base_url, "***", batch_ids),
                                     max_attempts,
                                     {}};
        const FetchStep step{batch + 1, (all.size() + batch_size - 1) / batch_size, batch_ids.size(), 0,
                             max_attempts};
        const auto read = [all](std::string_view body) {
            return parse_statistics_body(body, all);
        };
        auto answer = request_answer(*client, service, request, read, step, observer, pause);
        if (!answer) {
            return std::unexpected(std::move(answer.error().message));
        }
        apply_statistics_document(*answer, records, service);
    }
    return {};
}

} // namespace kestrova::core
