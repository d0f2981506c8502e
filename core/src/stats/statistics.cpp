/*
 * Fetches account statistics for the players of a battle and checks single application ids against
 * the same service address. fetch_statistics resolves the host and the ids, splits the accounts
 * into batches, sends each batch through send_with_rotation and hands the parsed document on to
 * the records. All batches share one client and one IdRotation. check_application_id sends a
 * single request without retries and reports only what the answer says about the id.
 */
#include "stats/statistics.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>

#include "config/service_settings.h"
#include "http/http_client.h"
#include "log/core_log.h"
#include "stats/request_pacer.h"
#include "stats/statistics_service.h"
#include "stats/stats_response.h"

namespace kestrova::core {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view user_agent = "Kestrova by Dravik/1.0";
constexpr auto request_timeout = 8s;
// 250 accounts therefore go out as requests for 100, 100 and 50.
constexpr std::size_t batch_size = 100;

// The result holds the application id in plain text, so code that logs a URL builds it with "***"
// instead. Accounts 5 and 7 end it with "account_id=5,7".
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

std::optional<HttpClient> statistics_client(std::size_t body_limit) {
    return HttpClient::create(std::string(user_agent), request_timeout, body_limit);
}

std::expected<Endpoint, Failure> endpoint_for(Publisher publisher) {
    const PublisherInfo& info = publisher_info(publisher);
    auto ids = application_ids(info);
    // An error in finding the ids gets its own cause here, so that callers can tell a missing
    // setting from a service that does not answer.
    if (!ids) {
        return std::unexpected(Failure(std::move(ids.error()), FailureCause::application_id_missing));
    }
    return Endpoint{api_host(current_region(info)), std::move(*ids)};
}

std::expected<void, Failure> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                                              FetchObserver* observer, const RetryPause& pause) {
    const StatisticsService& service = statistics_service(publisher);
    if (records.empty()) {
        return {}; // nothing to ask, so no id is needed either
    }
    auto endpoint = endpoint_for(publisher);
    if (!endpoint) {
        // the one place a user can learn which setting to mend; it never holds an id
        core_log(std::string(service.log_tag) + endpoint.error().message);
        return std::unexpected(Failure(std::string(service.builder_failed) + ": " + endpoint.error().message,
                                       FailureCause::application_id_missing));
    }
    auto client = statistics_client();
    if (!client) {
        return std::unexpected(Failure(std::string(service.builder_failed)));
    }
    std::vector<std::uint32_t> ids;
    ids.reserve(records.size());
    for (const auto& record : records) {
        ids.push_back(record.account_id);
    }
    // The span and its batches only view ids, so the vector must not grow or go away while the
    // loop runs.
    const std::span<const std::uint32_t> all(ids);
    // Only the ids are moved out of the endpoint; the url callback below still reads its base_url.
    // The rotation lives outside the loop so that an id refused in one batch stays refused for the
    // rest.
    IdRotation rotation(std::move(endpoint->application_ids));
    for (std::size_t first = 0, batch = 0; first < all.size(); first += batch_size, ++batch) {
        const auto batch_ids = all.subspan(first, std::min(batch_size, all.size() - first));
        std::optional<StatisticsAnswer> document;
        // Both callbacks capture by reference, so the request must not outlive this round of the
        // loop. Each attempt that gets a 2xx body overwrites document.
        const ServiceRequest request{[&](std::string_view application_id) {
                                         return request_url(endpoint->base_url, application_id, batch_ids);
                                     },
                                     [&](std::string_view body) -> std::optional<AnswerHeader> {
                                         document = parse_statistics_body(body, all);
                                         return document ? std::optional<AnswerHeader>(*document)
                                                         : std::nullopt;
                                     },
                                     max_attempts};
        // The number of batches is rounded up: (250 + 99) / 100 gives 3. The attempt stays 0 here
        // because send_with_rotation fills it in before each send.
        const FetchStep step{batch + 1, (all.size() + batch_size - 1) / batch_size, batch_ids.size(), 0,
                             max_attempts};
        // The batch number is the turn, so successive batches start at successive ids. A failure
        // ends the whole fetch, but documents of earlier batches have been applied to the records
        // by then.
        if (auto sent = send_with_rotation(*client, service, rotation, batch, request, step, observer, pause);
            !sent) {
            return sent;
        }
        // document holds a value here: success needs a header from the read callback, which
        // returns one only after a body was parsed.
        apply_statistics_document(*document, records, service);
    }
    return {};
}

IdCheck check_application_id(std::string_view application_id, Publisher publisher) {
    const StatisticsService& service = statistics_service(publisher);
    const std::string base = api_host(current_region(publisher_info(publisher)));
    // One fixed account is enough, since only the verdict on the id matters and the account's
    // figures are dropped.
    const std::uint32_t account = 1;
    const std::string shown = request_url(base, "***", std::span(&account, 1));
    core_log(std::string(service.log_tag) + "checking application id ***" + id_tail(application_id) +
             ": GET " + shown);
    auto client = statistics_client();
    if (!client) {
        return IdCheck::unchecked;
    }
    // The result can be ignored because the default deadline is the latest possible time point, so
    // the wait does not give up.
    wait_for_request_turn(application_id);
    const auto response = client->get(request_url(base, application_id, std::span(&account, 1)));
    const auto answer = response && response->status >= 200 && response->status <= 299 && response->body
                            ? parse_statistics_body(*response->body, std::span(&account, 1))
                            : std::nullopt;
    // The value for a missing answer only fills the gap: the next statement tests answer first and
    // does not look at kind then.
    const AnswerKind kind = answer ? classify_answer(service, *answer) : AnswerKind::refused;
    // Only INVALID_APPLICATION_ID counts against the id. A request limit, an unavailable source or
    // any other error leaves the question open, as does no answer at all.
    const IdCheck result = !answer                          ? IdCheck::unchecked
                           : kind == AnswerKind::ok         ? IdCheck::accepted
                           : kind == AnswerKind::refused_id ? IdCheck::refused
                                                            : IdCheck::unchecked;
    core_log(std::string(service.log_tag) + "application id ***" + id_tail(application_id) +
             (result == IdCheck::accepted  ? " accepted"
              : result == IdCheck::refused ? " refused (INVALID_APPLICATION_ID)"
                                           : " could not be checked now"));
    return result;
}

} // namespace kestrova::core
