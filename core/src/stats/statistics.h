#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/http_client.h"
#include "players/player_record.h"
#include "publisher.h"
#include "stats/statistics_answer.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

// Waits between a failed attempt and the next one. The loop reads no clock of its own (each request's
// deadline lives in the HTTP client), so the pause is all a caller needs to replace to make retries
// cost no time.
using RetryPause = std::function<void(std::chrono::milliseconds)>;

// The product's pause: sleeps the calling thread.
void sleep_for_retry(std::chrono::milliseconds pause);

// Where a fetch stands: which batch of how many, which attempt of how many.
struct FetchStep {
    std::size_t batch = 0; // from 1
    std::size_t batches = 0;
    std::size_t accounts = 0; // in this batch
    int attempt = 0;          // from 1
    int attempts = 0;
};

// Told of every attempt, for a caller that shows progress (the command line; the host shows none).
// A fetch can take tens of seconds when the service is slow or down, and says nothing otherwise.
class FetchObserver {
public:
    virtual ~FetchObserver() = default;
    // The attempt's request goes out; its answer may take up to the request timeout.
    virtual void sending(const FetchStep& step) = 0;
    // The attempt failed; the next one follows after `pause`, or none does.
    virtual void failed(const FetchStep& step, std::string_view reason,
                        std::optional<std::chrono::milliseconds> pause) = 0;
};

// The publisher's account service host and its application ids, from the settings; the error names
// the setting to mend, never an id.
struct ServiceEndpoint {
    std::string base_url;
    std::vector<std::string> application_ids;
};
std::expected<ServiceEndpoint, std::string> service_endpoint(Publisher publisher);

// The client every statistics request goes through: the service's user agent and request timeout.
std::optional<HttpClient> statistics_client(std::size_t body_limit = max_response_body);

// One request to a statistics service with its own retry budget.
struct ServiceRequest {
    std::string url;       // with the application id
    std::string shown_url; // the same with the id masked, for the log
    int max_attempts = 10;
    // Called before every attempt goes out, e.g. to keep to a request rate; may wait. False gives up
    // without sending it, as if the attempts had run out.
    std::function<bool()> before_attempt;
};

// Reads a body of the request's kind; nothing when it is not such a document.
using ReadAnswer = std::function<std::optional<StatisticsAnswer>(std::string_view body)>;

struct RequestFailure {
    std::string message;
    bool refused = false; // the service refused the request; otherwise the attempts ran out
};

// Sends the request until an answer reads as a document the service did not refuse, logging each
// failed attempt and pausing 400 ms times its number after it. A refusal ends it at once, without a
// retry; so does the last failed attempt. `step` says which batch this is, for the observer.
std::expected<StatisticsAnswer, RequestFailure>
request_answer(HttpClient& client, const StatisticsService& service, const ServiceRequest& request,
               const ReadAnswer& read, FetchStep step, FetchObserver* observer, const RetryPause& pause);

// Fills battles, win_rate and avg_damage (and, for Lesta, missing nicknames) of every record.
std::expected<void, std::string> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                                                  FetchObserver* observer = nullptr,
                                                  const RetryPause& pause = sleep_for_retry);

} // namespace kestrova::core
