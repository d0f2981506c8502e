/*
 * Fetches one publisher's tank list over HTTP in a single blocking attempt and hands the body to
 * the parser. Each failure is logged and ends in the same empty result, which ensure_loaded
 * answers with the built-in list.
 */
#include "tank_db/tank_db_loader.h"

#include <chrono>

#include "config/publishers.h"
#include "http/http_client.h"
#include "log/core_log.h"

namespace kestrova::core {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view user_agent = "Kestrova/1.0 tank_db fetch";
constexpr auto request_timeout = 6s;

} // namespace

std::optional<TankDatabase> load_tank_database(Publisher publisher, const std::string& base) {
    // The base is expected without a trailing slash, since one is added here.
    const std::string url = base + "/" + std::string(publisher_info(publisher).tank_list);
    core_log("[tank_db] fetch " + url);
    auto client = HttpClient::create(std::string(user_agent), request_timeout);
    if (!client) {
        core_log("[tank_db] http client build failed");
        return std::nullopt;
    }
    const auto response = client->get(url);
    if (!response) {
        core_log("[tank_db] network error for " + url);
        return std::nullopt;
    }
    if (response->status < 200 || response->status > 299) {
        core_log("[tank_db] http status " + std::to_string(response->status) + " for " + url);
        return std::nullopt;
    }
    if (!response->body) {
        core_log("[tank_db] failed to read response body");
        return std::nullopt;
    }
    // One bad entry rejects the whole file, so the caller gets the complete list or nothing.
    auto database = parse_tank_database(*response->body);
    if (!database) {
        core_log("[tank_db] json parse error");
        return std::nullopt;
    }
    core_log("[tank_db] ok, loaded " + std::to_string(database->size()) + " entries");
    return database;
}

} // namespace kestrova::core
