#pragma once

#include <expected>
#include <vector>

#include "failure.h"
#include "players/player_record.h"
#include "publisher.h"
#include "stats/service_request.h"

namespace kestrova::core {

// Fills battles, win_rate and avg_damage (and, for Lesta, missing nicknames) of every record.
std::expected<void, Failure> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                                              FetchObserver* observer = nullptr,
                                              const RetryPause& pause = sleep_for_retry);

// The publisher's account service and application ids as the settings give them now.
struct Endpoint {
    std::string base_url;
    std::vector<std::string> application_ids;
};
std::expected<Endpoint, Failure> endpoint_for(Publisher publisher);

// The client of the statistics requests: the services' user agent and request timeout.
std::optional<HttpClient> statistics_client(std::size_t body_limit = max_response_body);

// What one check of an application id found: one account info request, no retries.
enum class IdCheck { accepted, refused, unchecked };
IdCheck check_application_id(std::string_view application_id, Publisher publisher);

} // namespace kestrova::core
