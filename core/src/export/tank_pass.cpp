/*
 * Completes an already written players file with tank figures. Both public functions run the same
 * pass, which reads the records, fetches the figures, rates the players when a history is given
 * and hands the result to a write step; they differ in that step, one replacing the file it read,
 * the other writing a second one. Nothing is written until the fetch has succeeded.
 */
#include "export/tank_pass.h"

#include <system_error>

#include "export/rating_pass.h"
#include "log/core_log.h"
#include "players/players_file.h"
#include "players/players_file_reader.h"
#include "stats/statistics_service.h"
#include "stats/tank_statistics.h"
#include "text/path_text.h"

namespace kestrova::core {
namespace {

// Reads the players file, asks for the tank figures and hands the completed records to `write`; false,
// with nothing written, when no player has a tank. A failure is logged.
template <typename Write>
std::expected<bool, std::string>
run_pass(const std::filesystem::path& players_path, Publisher publisher, const RetryPause& pause,
         const std::optional<std::filesystem::path>& history_path, const Write& write) {
    // The steps run in a lambda called on the spot, so that each early return with an error comes
    // out at the single place below that logs it.
    auto completed = [&]() -> std::expected<bool, std::string> {
        auto records = read_players_file(players_path);
        if (!records) {
            return std::unexpected(std::move(records.error()));
        }
        Garages garages;
        // Garages serve only the rating, so they are asked for only when there is a history to
        // rate from.
        const auto count = fetch_tank_statistics(*records, publisher, pause, tank_pass_budget,
                                                 history_path ? &garages : nullptr);
        if (!count) {
            return std::unexpected(count.error());
        }
        if (count->asked == 0) {
            return false;
        }
        // Rating comes before the write, so that the ratings reach the file together with the tank
        // figures.
        if (history_path) {
            rate_players(*records, garages, publisher, *history_path);
        }
        if (auto written = write(*records); !written) {
            return std::unexpected(std::move(written.error()));
        }
        return true;
    }();
    if (!completed) {
        core_log(std::string(statistics_service(publisher).log_tag) +
                 "tank statistics not added: " + completed.error());
    }
    return completed;
}

} // namespace

std::expected<void, std::string>
add_tank_statistics(const std::filesystem::path& players_path, Publisher publisher, const RetryPause& pause,
                    const std::optional<std::filesystem::path>& history_path) {
    const auto added =
        run_pass(players_path, publisher, pause, history_path,
                 [&](const std::vector<PlayerRecord>& records) -> std::expected<void, std::string> {
                     // the file may have been deleted meanwhile; a slow pass must not bring it back
                     std::error_code ec;
                     // A lookup that fails counts as gone too, because exists then returns false.
                     if (!std::filesystem::exists(players_path, ec)) {
                         return std::unexpected("the players file " + quoted_path(players_path) + " is gone");
                     }
                     return write_players_file(players_path, records);
                 });
    // Only an error is passed on: a pass in which no player had a tank is a success here, with the
    // file unchanged.
    if (!added) {
        return std::unexpected(added.error());
    }
    return {};
}

// Leaves the file at `players_path` as it is, provided the two paths differ. False means that no
// completed file was written, so the caller must not expect one.
std::expected<bool, std::string>
write_tank_statistics(const std::filesystem::path& players_path, const std::filesystem::path& completed_path,
                      Publisher publisher, const RetryPause& pause,
                      const std::optional<std::filesystem::path>& history_path) {
    return run_pass(players_path, publisher, pause, history_path,
                    [&](const std::vector<PlayerRecord>& records) {
                        return write_players_file(completed_path, records);
                    });
}

} // namespace kestrova::core
