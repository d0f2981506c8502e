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

std::expected<void, std::string> run_pass(const std::filesystem::path& players_path, Publisher publisher,
                                          const RetryPause& pause) {
    auto records = read_players_file(players_path);
    if (!records) {
        return std::unexpected(std::move(records.error()));
    }
    const auto count = fetch_tank_statistics(*records, publisher, pause);
    if (!count) {
        return std::unexpected(count.error());
    }
    if (count->asked == 0) {
        return {}; // nothing to add: the file stays as it is
    }
    // the overlay deletes the file of a battle that has ended; a slow pass must not bring it back
    std::error_code ec;
    if (!std::filesystem::exists(players_path, ec)) {
        return std::unexpected("the players file " + quoted_path(players_path) + " is gone");
    }
    return write_players_file(players_path, *records);
}

} // namespace

std::expected<void, std::string> add_tank_statistics(const std::filesystem::path& players_path,
                                                     Publisher publisher, const RetryPause& pause) {
    auto added = run_pass(players_path, publisher, pause);
    if (!added) {
        core_log(std::string(statistics_service(publisher).log_tag) +
                 "tank statistics not added: " + added.error());
    }
    return added;
}

} // namespace kestrova::core
