#include "export/tank_pass.h"

#include <system_error>

#include "log/core_log.h"
#include "players/players_file.h"
#include "players/players_file_reader.h"
#include "stats/statistics_service.h"
#include "stats/tank_statistics.h"
#include "text/path_text.h"

namespace kestrova::core {
namespace {

// The records with their tank figures; nothing to write when no player has a tank.
std::expected<std::optional<std::vector<PlayerRecord>>, std::string>
completed_records(const std::filesystem::path& players_path, Publisher publisher, const RetryPause& pause) {
    auto records = read_players_file(players_path);
    if (!records) {
        return std::unexpected(std::move(records.error()));
    }
    const auto count = fetch_tank_statistics(*records, publisher, pause);
    if (!count) {
        return std::unexpected(count.error());
    }
    if (count->asked == 0) {
        return std::nullopt;
    }
    return std::move(*records);
}

void log_failure(Publisher publisher, const std::string& failure) {
    core_log(std::string(statistics_service(publisher).log_tag) + "tank statistics not added: " + failure);
}

} // namespace

std::expected<void, std::string> add_tank_statistics(const std::filesystem::path& players_path,
                                                     Publisher publisher, const RetryPause& pause) {
    auto added = [&]() -> std::expected<void, std::string> {
        const auto records = completed_records(players_path, publisher, pause);
        if (!records) {
            return std::unexpected(records.error());
        }
        if (!*records) {
            return {}; // nothing to add: the file stays as it is
        }
        // the file may have been deleted meanwhile; a slow pass must not bring it back
        std::error_code ec;
        if (!std::filesystem::exists(players_path, ec)) {
            return std::unexpected("the players file " + quoted_path(players_path) + " is gone");
        }
        return write_players_file(players_path, **records);
    }();
    if (!added) {
        log_failure(publisher, added.error());
    }
    return added;
}

std::expected<bool, std::string> write_tank_statistics(const std::filesystem::path& players_path,
                                                       const std::filesystem::path& completed_path,
                                                       Publisher publisher, const RetryPause& pause) {
    auto written = [&]() -> std::expected<bool, std::string> {
        const auto records = completed_records(players_path, publisher, pause);
        if (!records) {
            return std::unexpected(records.error());
        }
        if (!*records) {
            return false;
        }
        if (auto file = write_players_file(completed_path, **records); !file) {
            return std::unexpected(std::move(file.error()));
        }
        return true;
    }();
    if (!written) {
        log_failure(publisher, written.error());
    }
    return written;
}

} // namespace kestrova::core
