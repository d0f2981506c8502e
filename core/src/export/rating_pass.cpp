/*
 * Puts ratings on the player records in two phases. Inside with_history the garages are learned,
 * the sums read back and a table built from them in memory; afterwards the records are rated from
 * that table, without the database. A failure in the first phase returns before any record is
 * touched.
 */
#include "export/rating_pass.h"

#include "history/battle_history.h"
#include "history/expected_values.h"
#include "history/history_export.h"
#include "log/core_log.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

void rate_players(std::vector<PlayerRecord>& records, const Garages& garages, Publisher publisher,
                  const std::filesystem::path& history_path) {
    const std::string tag(statistics_service(publisher).log_tag);
    const std::string region = region_text(publisher);
    ExpectedTable table;
    const auto read = with_history(
        history_path,
        [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
            sqlite::Database& db = history.database();
            // Learning comes before the sums are read, so that this battle's own garages count in
            // the table.
            if (auto learned = learn_garages(db, publisher, region, garages); !learned) {
                // rated from what was learned before: a reader is not kept out by a writer
                core_log(tag + "the expected values were not updated: " + learned.error().message);
            }
            auto sums = tank_sums(db, publisher, region);
            // Without sums there is no table to rate from, so this error, unlike the one above,
            // ends the pass.
            if (!sums) {
                return std::unexpected(std::move(sums.error()));
            }
            table = expected_table(
                *sums, [&](std::uint16_t tank_id) { return tier_in_tank_list(publisher, tank_id); });
            return {};
        },
        [&](const std::string& line) { core_log(tag + line); });
    if (!read) {
        core_log(tag + "no ratings: " + read.error());
        return;
    }
    for (PlayerRecord& record : records) {
        const auto garage = garages.find(record.account_id);
        // A player without a garage keeps whatever ratings the record already had.
        if (garage == garages.end()) {
            continue;
        }
        const PlayerRatings ratings = rate_player(garage->second, record.tank_id, table);
        record.rating = ratings.rating;
        record.tank_rating = ratings.tank_rating;
    }
}

} // namespace kestrova::core
