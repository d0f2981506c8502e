/*
 * Turns the author's running career totals into what a battle or a session amounted to. One
 * request to the statistics service, sent through the rotation of application ids, is parsed into
 * a single account's counts. The two functions after it make no request: they subtract an earlier
 * set of counts from a later one and answer nothing when the pair does not add up.
 */
#include "history/author_career.h"

#include <span>

#include "history/battle_history.h"
#include "log/core_log.h"
#include "stats/statistics.h"
#include "stats/statistics_service.h"
#include "stats/stats_response.h"

namespace kestrova::core {
namespace {

// a whole answer for one account with four counts stays far below this
constexpr std::size_t career_body_limit = 1u << 20;
constexpr int career_attempts = 3;

// The base must come without a trailing slash, since the path starts with one. Only the four
// totals that end up in `CareerCounts` are asked for.
std::string career_url(std::string_view base, std::string_view application_id, std::uint32_t account_id) {
    std::string url(base);
    url += "/wotb/account/info/?application_id=";
    url += application_id;
    url += "&account_id=" + std::to_string(account_id);
    url += "&fields=statistics.all.battles,statistics.all.wins,statistics.all.losses,statistics.all.damage_"
           "dealt";
    return url;
}

} // namespace

// The answer starts out as failed, so the early returns only add the failure; the kind changes
// once a parsed document is in hand.
CareerAnswer fetch_author_career(std::uint32_t account_id, Publisher publisher, const RetryPause& pause) {
    const StatisticsService& service = statistics_service(publisher);
    CareerAnswer answer;
    auto endpoint = endpoint_for(publisher);
    if (!endpoint) {
        answer.failure = std::move(endpoint.error());
        return answer;
    }
    auto client = statistics_client(career_body_limit);
    if (!client) {
        answer.failure = Failure(std::string(service.builder_failed));
        return answer;
    }
    IdRotation rotation(std::move(endpoint->application_ids));
    std::optional<StatisticsAnswer> document;
    // Both callbacks capture by reference, so `endpoint` and `document` have to live until the
    // send returns. Only the ids were moved out of `endpoint`, so its base URL is still there to
    // use.
    const ServiceRequest request{[&](std::string_view application_id) {
                                     return career_url(endpoint->base_url, application_id, account_id);
                                 },
                                 [&](std::string_view body) -> std::optional<AnswerHeader> {
                                     document = parse_statistics_body(body, std::span(&account_id, 1));
                                     return document ? std::optional<AnswerHeader>(*document) : std::nullopt;
                                 },
                                 career_attempts};
    const FetchStep step{1, 1, 1, 0, career_attempts};
    if (auto sent = send_with_rotation(*client, service, rotation, 0, request, step, nullptr, pause); !sent) {
        core_log(std::string(service.log_tag) +
                 "the author's statistics were not fetched: " + sent.error().message);
        answer.failure = std::move(sent.error());
        return answer;
    }
    const auto it = document->accounts.find(account_id);
    if (it == document->accounts.end() || it->second.kind != StatisticsAnswer::Account::Kind::object ||
        !it->second.all) {
        answer.kind = CareerKind::hidden;
        return answer;
    }
    const auto& all = *it->second.all;
    answer.kind = CareerKind::known;
    answer.counts = {all.battles, all.wins, all.losses, all.damage_dealt};
    return answer;
}

// From 100 battles, 50 wins and 45 losses with `battles` = 2, an after of 102, 52 and 45 is a win;
// 102, 51 and 46 gives nothing, as the two ended differently.
std::optional<Outcome> outcome_between(const PlayerRecord::CareerCounts& before,
                                       const PlayerRecord::CareerCounts& after, std::uint64_t battles) {
    // counts only grow; a smaller one is another account or a service's slip
    if (battles == 0 || after.battles != before.battles + battles || after.wins < before.wins ||
        after.losses < before.losses) {
        return std::nullopt;
    }
    const std::uint64_t wins = after.wins - before.wins;
    const std::uint64_t losses = after.losses - before.losses;
    if (wins == battles && losses == 0) {
        return Outcome::win;
    }
    if (losses == battles && wins == 0) {
        return Outcome::loss;
    }
    if (wins == 0 && losses == 0) {
        return Outcome::draw;
    }
    return std::nullopt;
}

// From 1000 battles, 500 wins and 1,000,000 damage to 1004, 503 and 1,008,000, the session is 4
// battles with 3 wins: 75 percent and 2000 damage on average. No new battle gives nothing, which
// also keeps the divisor above zero.
std::optional<SessionFigures> session_figures(const PlayerRecord::CareerCounts& at_start,
                                              const PlayerRecord::CareerCounts& now) {
    // counts only grow; a smaller one is another account or a service's slip, not a session
    if (now.battles <= at_start.battles || now.wins < at_start.wins ||
        now.damage_dealt < at_start.damage_dealt) {
        return std::nullopt;
    }
    SessionFigures figures;
    figures.battles = now.battles - at_start.battles;
    figures.wins = now.wins - at_start.wins;
    const auto n = static_cast<double>(figures.battles);
    figures.win_percent = 100.0 * static_cast<double>(figures.wins) / n;
    figures.avg_damage = static_cast<double>(now.damage_dealt - at_start.damage_dealt) / n;
    return figures;
}

} // namespace kestrova::core
