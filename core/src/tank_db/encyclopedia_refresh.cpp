#include "tank_db/encyclopedia_refresh.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "config/data_folder.h"
#include "config/publishers.h"
#include "http/http_client.h"
#include "log/core_log.h"
#include "stats/request_pacer.h"
#include "stats/statistics.h"
#include "tank_db/encyclopedia_parser.h"
#include "tank_db/tank_database.h"

namespace kestrova::core {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view user_agent = "Kestrova/1.0 tank_db fetch";
constexpr auto request_timeout = 6s;

struct RefreshState {
    std::mutex lock;
    bool cache_read = false;
    bool asked = false; // once per process, whatever the answer: a failed request waits for the next start
    std::thread worker;
};

// Owns the refresh threads: the process's exit joins them (each is bounded by the request timeout).
class Refreshes {
public:
    Refreshes() = default;
    Refreshes(const Refreshes&) = delete;
    Refreshes& operator=(const Refreshes&) = delete;
    ~Refreshes() { join(); }

    RefreshState& of(Publisher publisher) { return states_[static_cast<std::size_t>(publisher)]; }
    void join() {
        for (RefreshState& state : states_) {
            std::thread worker;
            {
                const std::scoped_lock lock(state.lock);
                worker = std::move(state.worker);
            }
            if (worker.joinable()) {
                worker.join();
            }
        }
    }

private:
    std::array<RefreshState, publisher_count> states_;
};

Refreshes& refreshes() {
    // The HTTP stack is set up first: what it registers for the process's exit then runs after the
    // join in ~Refreshes, never under a refresh that is still under way.
    static const bool http_ready = HttpClient::create(std::string(user_agent), request_timeout).has_value();
    static Refreshes instance;
    static_cast<void>(http_ready);
    return instance;
}

void adopt(Publisher publisher, TankDatabase vehicles, std::string_view origin) {
    const std::size_t count = vehicles.size();
    set_encyclopedia_vehicles(publisher, std::make_shared<const TankDatabase>(std::move(vehicles)));
    core_log("[tank_db] encyclopedia " + std::string(origin) + ": " + std::to_string(count) + " " +
             std::string(publisher_info(publisher).list_name) + " vehicles serve the ids the list lacks");
}

// The cached vehicles, and whether they are recent enough to make a request needless.
struct Cache {
    std::optional<TankDatabase> vehicles;
    bool fresh = false;
};

Cache read_cache(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Cache cache{parse_tank_database(text), false};
    if (!cache.vehicles) {
        core_log("[tank_db] encyclopedia cache " + file.filename().string() +
                 " is unreadable; it will be replaced");
        return {};
    }
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    const auto age = fs::file_time_type::clock::now() - written;
    // a time in the future (a clock set back) counts as outdated too
    cache.fresh = !ec && age >= fs::file_time_type::duration::zero() && age < encyclopedia_refresh_interval;
    return cache;
}

bool write_cache(const fs::path& file, const TankDatabase& vehicles) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << tank_database_text(vehicles);
        if (!out.flush()) {
            return false;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

void refresh(Publisher publisher, const std::string& application_id, const std::string& url,
             const std::string& shown_url, const fs::path& file) {
    // every line starts alike: they come from a thread of their own, in no fixed order with the export's
    const std::string tag = "[tank_db] encyclopedia ";
    core_log(tag + "GET " + shown_url);
    auto client = HttpClient::create(std::string(user_agent), request_timeout);
    if (!client) {
        core_log(tag + "http client build failed");
        return;
    }
    wait_for_request_turn(application_id);
    const auto response = client->get(url);
    if (!response) {
        core_log(tag + "network error for " + shown_url + ": " + response.error().reason);
        return;
    }
    if (response->status < 200 || response->status > 299) {
        core_log(tag + "http status " + std::to_string(response->status) + " for " + shown_url);
        return;
    }
    auto answer = response->body ? parse_encyclopedia_answer(*response->body) : std::nullopt;
    if (!answer) {
        core_log(tag + "answer is not a vehicle list");
        return;
    }
    if (const AnswerKind kind = classify_answer(statistics_service(publisher), answer->header);
        kind != AnswerKind::ok) {
        core_log(tag + "request refused: " + std::string(answer_kind_name(kind)));
        return;
    }
    if (answer->vehicles.empty()) {
        core_log(tag + "answer lists no vehicle; the cache is left as it is");
        return;
    }
    if (!write_cache(file, answer->vehicles)) {
        core_log(tag + "cache cannot be written: " + file.filename().string());
    }
    adopt(publisher, std::move(answer->vehicles), "answer");
}

std::string encyclopedia_url(std::string_view base, std::string_view application_id) {
    return std::string(base) + "/wotb/encyclopedia/vehicles/?application_id=" + std::string(application_id) +
           "&fields=tier,name";
}

} // namespace

void refresh_encyclopedia_when_due(Publisher publisher) {
    const auto folder = core_data_folder();
    if (!folder) {
        return; // without a data folder there is nowhere to keep the answer, so nothing limits the asking
    }
    const fs::path file = *folder / publisher_info(publisher).encyclopedia_cache;
    RefreshState& state = refreshes().of(publisher);
    const std::scoped_lock lock(state.lock);
    if (state.asked) {
        return;
    }
    if (!state.cache_read) {
        state.cache_read = true;
        Cache cache = read_cache(file);
        if (cache.vehicles) {
            adopt(publisher, std::move(*cache.vehicles), "cache");
        }
        if (cache.fresh) {
            state.asked = true;
            return;
        }
    }
    const auto endpoint = endpoint_for(publisher);
    if (!endpoint) {
        return; // asked once an id is configured
    }
    state.asked = true;
    const std::string& id = endpoint->application_ids.front();
    state.worker = std::thread(refresh, publisher, id, encyclopedia_url(endpoint->base_url, id),
                               encyclopedia_url(endpoint->base_url, "***"), file);
}

void wait_for_encyclopedia_refresh() {
    refreshes().join();
}

} // namespace kestrova::core
