/*
 * Reads one publisher's battles and the other players in them from an open history into plain rows
 * for the page. The first query yields one entry per battle with the author's team, tank and
 * nickname, and records the position of each battle id. The second query uses those positions to
 * tie each other player to a battle, so it has to run after the first. A database error in either
 * ends the read without partial rows.
 */
#include "history_page/history_rows.h"

#include <unordered_map>

#include "config/publishers.h"

namespace kestrova::core {
namespace {

template <typename T>
std::optional<T> narrowed(const std::optional<std::int64_t>& value) {
    // An empty value stays empty. The cast does not test the range, so a stored number must fit T.
    return value ? std::optional<T>(static_cast<T>(*value)) : std::nullopt;
}

// Layout 1 has no stored damage; a file opened for reading is never migrated, so it is read as it is.
std::expected<bool, sqlite::Error> has_battle_damage(sqlite::Database& db) {
    auto query =
        db.prepare("SELECT count(*) FROM pragma_table_info('battles') WHERE name = 'author_battle_damage'");
    if (!query) {
        return std::unexpected(std::move(query.error()));
    }
    auto row = query->step();
    if (!row) {
        return std::unexpected(std::move(row.error()));
    }
    return *row && query->integer(0) > 0;
}

} // namespace

std::expected<HistoryRows, sqlite::Error> read_history_rows(BattleHistory& history, Publisher publisher) {
    sqlite::Database& db = history.database();
    const auto damage = has_battle_damage(db);
    if (!damage) {
        return std::unexpected(damage.error());
    }
    const std::string tag(publisher_info(publisher).tag);
    // Naming a missing column would make prepare fail, so NULL takes its place and the later
    // columns keep their indexes. The LEFT JOIN keeps battles that have no author row.
    auto battles =
        db.prepare(std::string("SELECT b.id, b.captured_at, b.region, b.outcome, ") +
                   (*damage ? "b.author_battle_damage" : "NULL") +
                   ", a.team_number, a.tank_id, a.nickname FROM battles b LEFT JOIN battle_players a "
                   "ON a.battle_id = b.id AND a.is_author = 1 WHERE b.publisher = ?1 ORDER BY b.id");
    if (!battles) {
        return std::unexpected(std::move(battles.error()));
    }
    battles->bind(1, std::optional<std::string_view>(tag));
    HistoryRows rows;
    std::unordered_map<std::int64_t, std::size_t> index_of;
    for (;;) {
        auto row = battles->step();
        if (!row) {
            return std::unexpected(std::move(row.error()));
        }
        if (!*row) {
            break;
        }
        const std::int64_t id = battles->integer(0);
        // The map holds positions in rows.battles: ids 7 and 9 become 0 and 1. A repeated id is
        // not inserted, so positions and entries stay in step.
        if (!index_of.emplace(id, rows.battles.size()).second) {
            continue; // a second row marked as the author's: the first one counts
        }
        PageBattle battle;
        battle.captured_at = battles->text(1);
        battle.region = battles->optional_text(2).value_or("");
        if (auto outcome = battles->optional_text(3)) {
            battle.outcome = outcome_from_text(*outcome);
        }
        battle.damage = battles->optional_integer(4);
        battle.author_team = narrowed<std::uint32_t>(battles->optional_integer(5));
        battle.author_tank = narrowed<std::uint32_t>(battles->optional_integer(6));
        if (auto nickname = battles->optional_text(7)) {
            // Rows come in rising battle id, so the name left at the end is from the highest id
            // that has one.
            rows.author_nickname = std::move(*nickname);
        }
        rows.battles.push_back(std::move(battle));
    }
    auto others =
        db.prepare("SELECT p.battle_id, p.account_id, p.nickname, p.clan_tag, p.team_number FROM "
                   "battle_players p JOIN battles b ON b.id = p.battle_id WHERE b.publisher = ?1 AND "
                   "p.is_author = 0 ORDER BY p.battle_id, p.account_id");
    if (!others) {
        return std::unexpected(std::move(others.error()));
    }
    others->bind(1, std::optional<std::string_view>(tag));
    for (;;) {
        auto row = others->step();
        if (!row) {
            return std::unexpected(std::move(row.error()));
        }
        if (!*row) {
            break;
        }
        const auto battle = index_of.find(others->integer(0));
        if (battle == index_of.end()) {
            continue;
        }
        // The player carries the battle's position, not its database id, so reordering
        // rows.battles afterwards would break the link.
        rows.others.push_back(PagePlayer{battle->second, static_cast<std::uint32_t>(others->integer(1)),
                                         others->optional_text(2), others->optional_text(3),
                                         narrowed<std::uint32_t>(others->optional_integer(4))});
    }
    return rows;
}

} // namespace kestrova::core
