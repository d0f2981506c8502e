/*
 * Learns what an average player achieves in each tank and reports it. learn_garages is the writing
 * side: it adds the per-battle averages of accounts not counted before to running sums in the
 * history's database. The reading side starts in learned_of, which opens the file for reading
 * only, fetches the sums and the account count of one publisher and region, and has expected_table
 * turn them into values. The CSV and the summary line both render that one result, so they agree
 * on which tanks have values.
 */
#include "history/expected_values.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "config/publishers.h"
#include "history/battle_history.h"
#include "tank_db/tank_database.h"

namespace kestrova::core {
namespace {

std::unexpected<sqlite::Error> failed(sqlite::Error error) {
    return std::unexpected(std::move(error));
}

std::optional<std::string_view> tag_of(Publisher publisher) {
    return publisher_info(publisher).tag;
}

// An account's contribution: its per-battle averages in each tank played enough with sane counts.
std::vector<TankSums> contribution_of(const std::vector<GarageTank>& garage) {
    std::vector<TankSums> tanks;
    for (const GarageTank& tank : garage) {
        // The battle minimum also keeps the divisor below above zero, and the id check keeps the
        // cast to 16 bits from turning a large id into another tank's: 65537 would become 1.
        if (!tank.totals || tank.totals->battles < learned_tank_battles || tank.tank_id > UINT16_MAX) {
            continue;
        }
        const TankTotals& t = *tank.totals;
        // A double, so that whole counts divide without truncation: 22 wins in 40 battles give
        // 0.55. Each account then weighs the same in a tank's sums, whether it played the tank 20
        // times or 2000.
        const double b = t.battles;
        tanks.push_back(
            {static_cast<std::uint16_t>(tank.tank_id), 1,
             RatingFigures{t.damage_dealt / b, t.frags / b, t.spotted / b, t.defence / b, t.wins / b}});
    }
    return tanks;
}

RatingFigures divided(const RatingFigures& sums, double by) {
    return {sums.damage / by, sums.frags / by, sums.spotted / by, sums.defence / by, sums.wins / by};
}

// Running totals over several tanks. An account that contributed three tanks is counted three
// times in accounts, which matches the sums: they hold one average per account and tank.
struct Pool {
    double accounts = 0;
    RatingFigures sums;
    void add(const TankSums& tank) {
        accounts += static_cast<double>(tank.accounts);
        sums.damage += tank.sums.damage;
        sums.frags += tank.sums.frags;
        sums.spotted += tank.sums.spotted;
        sums.defence += tank.sums.defence;
        sums.wins += tank.sums.wins;
    }
};

// A field as CSV has it: quoted when it holds a comma, a quote or a line break.
std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c == '"' ? "\"\"" : std::string(1, c);
    }
    return out + "\"";
}

std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The expected values of a history file and how many accounts they come from.
struct Learned {
    std::vector<TankSums> sums;
    ExpectedTable table;
    std::int64_t accounts = 0;
};

std::expected<Learned, std::string> learned_of(const std::filesystem::path& path, Publisher publisher,
                                               std::string_view region) {
    const auto cannot_read = [&](const sqlite::Error& error) {
        return std::unexpected(unreadable_history(path, error));
    };
    // a reader never writes: a file of an older layout, which has no expected values yet, stays as it is
    auto history = open_history_to_read(path);
    if (!history) {
        return std::unexpected(std::move(history.error()));
    }
    Learned learned;
    // Querying a missing table would be an error, so both names are looked up first. With fewer
    // than two found the result stays empty, which the callers print as a bare header row or as 0
    // tanks from 0 players.
    auto has_tables = history->database().prepare(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('expected_tanks', "
        "'expected_accounts')");
    if (!has_tables) {
        return cannot_read(has_tables.error());
    }
    if (auto row = has_tables->step(); !row) {
        return cannot_read(row.error());
    } else if (!*row || has_tables->integer(0) != 2) {
        return learned;
    }
    auto sums = tank_sums(history->database(), publisher, region);
    if (!sums) {
        return cannot_read(sums.error());
    }
    auto accounts = counted_accounts(history->database(), publisher, region);
    if (!accounts) {
        return cannot_read(accounts.error());
    }
    learned.sums = std::move(*sums);
    learned.accounts = *accounts;
    learned.table = expected_table(
        learned.sums, [&](std::uint16_t tank_id) { return tier_in_tank_list(publisher, tank_id); });
    return learned;
}

} // namespace

std::optional<std::uint8_t> tier_in_tank_list(Publisher publisher, std::uint16_t tank_id) {
    const auto tank = lookup_tank(publisher, tank_id);
    // A level of 0 counts as unknown, like a tank missing from the list, so expected_table takes
    // its prior from all tanks and not from a tier 0 pool.
    return tank && tank->level != 0 ? std::optional(tank->level) : std::nullopt;
}

std::expected<std::string, std::string> expected_values_csv(const std::filesystem::path& history,
                                                            Publisher publisher, std::string_view region) {
    const auto learned = learned_of(history, publisher, region);
    if (!learned) {
        return std::unexpected(learned.error());
    }
    std::string out = "tank_id,tank,tier,accounts,damage,win_rate,frags,spotted,defence\n";
    // Walks the sums and not the table, because they come sorted by tank id and carry the account
    // count. A tank with fewer than 5 accounts has sums but no table entry, and so gets no row.
    for (const TankSums& tank : learned->sums) {
        const auto it = learned->table.find(tank.tank_id);
        if (it == learned->table.end()) {
            continue;
        }
        const RatingFigures& e = it->second;
        const auto info = lookup_tank(publisher, tank.tank_id);
        const auto tier = tier_in_tank_list(publisher, tank.tank_id);
        // An unknown name or tier leaves its field empty, so the columns keep their places. Wins
        // are a share until here: 0.5234 is printed as 52.340.
        out += std::to_string(tank.tank_id) + "," + csv_field(info ? info->short_name : std::string()) + "," +
               (tier ? std::to_string(*tier) : std::string()) + "," + std::to_string(tank.accounts) + "," +
               number(e.damage, 2) + "," + number(e.wins * 100, 3) + "," + number(e.frags, 4) + "," +
               number(e.spotted, 4) + "," + number(e.defence, 4) + "\n";
    }
    return out;
}

std::expected<std::string, std::string> expected_values_line(const std::filesystem::path& history,
                                                             Publisher publisher, std::string_view region) {
    const auto learned = learned_of(history, publisher, region);
    if (!learned) {
        return std::unexpected(learned.error());
    }
    // The two numbers have different bases: the first leaves out tanks with too few accounts, the
    // second includes even an account whose garage had no tank with 20 battles.
    return "Expected values: " + std::to_string(learned->table.size()) + " tanks from " +
           std::to_string(learned->accounts) + " players\n";
}

std::expected<std::size_t, sqlite::Error> learn_garages(sqlite::Database& db, Publisher publisher,
                                                        std::string_view region, const Garages& garages) {
    // Marking an account as counted and adding its tanks must succeed together. A mark without the
    // sums would shut the account's figures out for good, since later garages of a marked account
    // are skipped. Every error below returns before the commit.
    auto transaction = sqlite::Transaction::begin(db);
    if (!transaction) {
        return failed(std::move(transaction.error()));
    }
    // a row back means the account was not counted before
    auto seen =
        db.prepare("INSERT INTO expected_accounts (publisher, region, account_id) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT DO NOTHING RETURNING account_id");
    // The first account in a tank inserts the row, later ones add to it: averages of 1500 and then
    // 1700 damage leave accounts = 2 and damage_sum = 3200. Keeping sums instead of means lets a
    // new account be added without reading the old row first.
    auto add = db.prepare(
        "INSERT INTO expected_tanks (publisher, region, tank_id, accounts, damage_sum, frags_sum, "
        "spotted_sum, defence_sum, win_rate_sum) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT DO UPDATE SET accounts = accounts + 1, damage_sum = damage_sum + excluded.damage_sum, "
        "frags_sum = frags_sum + excluded.frags_sum, spotted_sum = spotted_sum + excluded.spotted_sum, "
        "defence_sum = defence_sum + excluded.defence_sum, win_rate_sum = win_rate_sum + "
        "excluded.win_rate_sum");
    if (!seen) {
        return failed(std::move(seen.error()));
    }
    if (!add) {
        return failed(std::move(add.error()));
    }
    std::size_t learned = 0;
    for (const auto& [account_id, garage] : garages) {
        auto row = seen->bind(1, tag_of(publisher))
                       .bind(2, std::optional(region))
                       .bind(3, std::optional<std::int64_t>(account_id))
                       .step();
        if (!row) {
            return failed(std::move(row.error()));
        }
        const bool is_new = *row;
        // The statement still stands on its returned row, and SQLite refuses new bindings until it
        // is reset. The row's presence is therefore read first, and the reset comes before the
        // skip, so that it happens for new accounts too.
        seen->reset();
        if (!is_new) {
            continue;
        }
        ++learned;
        for (const TankSums& tank : contribution_of(garage)) {
            add->bind(1, tag_of(publisher))
                .bind(2, std::optional(region))
                .bind(3, std::optional<std::int64_t>(tank.tank_id))
                .bind(4, std::optional(tank.sums.damage))
                .bind(5, std::optional(tank.sums.frags))
                .bind(6, std::optional(tank.sums.spotted))
                .bind(7, std::optional(tank.sums.defence))
                .bind(8, std::optional(tank.sums.wins));
            if (auto ran = add->run(); !ran) {
                return failed(std::move(ran.error()));
            }
        }
    }
    if (auto committed = transaction->commit(); !committed) {
        return failed(std::move(committed.error()));
    }
    return learned;
}

std::expected<std::vector<TankSums>, sqlite::Error> tank_sums(sqlite::Database& db, Publisher publisher,
                                                              std::string_view region) {
    auto query = db.prepare("SELECT tank_id, accounts, damage_sum, frags_sum, spotted_sum, defence_sum, "
                            "win_rate_sum FROM expected_tanks WHERE publisher = ?1 AND region = ?2 "
                            "AND accounts > 0 AND tank_id BETWEEN 0 AND 65535 ORDER BY tank_id");
    if (!query) {
        return failed(std::move(query.error()));
    }
    query->bind(1, tag_of(publisher)).bind(2, std::optional(region));
    std::vector<TankSums> tanks;
    while (true) {
        auto row = query->step();
        if (!row) {
            return failed(std::move(row.error()));
        }
        if (!*row) {
            break;
        }
        tanks.push_back(
            {static_cast<std::uint16_t>(query->integer(0)), query->integer(1),
             RatingFigures{query->real(2), query->real(3), query->real(4), query->real(5), query->real(6)}});
    }
    return tanks;
}

std::expected<std::int64_t, sqlite::Error> counted_accounts(sqlite::Database& db, Publisher publisher,
                                                            std::string_view region) {
    auto query = db.prepare("SELECT count(*) FROM expected_accounts WHERE publisher = ?1 AND region = ?2");
    if (!query) {
        return failed(std::move(query.error()));
    }
    auto row = query->bind(1, tag_of(publisher)).bind(2, std::optional(region)).step();
    if (!row) {
        return failed(std::move(row.error()));
    }
    return *row ? query->integer(0) : 0;
}

ExpectedTable expected_table(std::span<const TankSums> tanks, const TierOf& tier_of) {
    std::map<std::uint8_t, Pool> tiers;
    Pool everything;
    std::vector<std::optional<std::uint8_t>> tier_of_tank;
    tier_of_tank.reserve(tanks.size());
    for (const TankSums& tank : tanks) {
        const auto tier = tank.accounts > 0 ? tier_of(tank.tank_id) : std::nullopt;
        // Pushed before the skip below, so that tier_of_tank[i] still belongs to tanks[i] in the
        // second loop.
        tier_of_tank.push_back(tier);
        if (tank.accounts <= 0) {
            continue;
        }
        // the sum of a tank's averages is n times its mean: pooled sums are the n-weighted mean's
        everything.add(tank);
        if (tier) {
            tiers[*tier].add(tank);
        }
    }
    ExpectedTable table;
    for (std::size_t i = 0; i < tanks.size(); ++i) {
        const TankSums& tank = tanks[i];
        if (tank.accounts < expected_tank_accounts) {
            continue;
        }
        // A tank that gets here has at least 5 accounts and was itself added to the pool chosen,
        // so the division below is by 5 or more. Tanks under that limit get no entry of their own
        // but still shape the prior.
        const Pool& pool = tier_of_tank[i] ? tiers[*tier_of_tank[i]] : everything;
        const RatingFigures prior = divided(pool.sums, pool.accounts);
        const double n = static_cast<double>(tank.accounts);
        // Few accounts stay near the prior, many outweigh it. Take two tanks of one tier, one with
        // 5 accounts and a damage sum of 5000, one with 15 and 30000: the prior is 35000 / 20 =
        // 1750. The first tank's mean of 1000 becomes (5000 + 25 * 1750) / 30 = 1625, the second's
        // 2000 becomes 73750 / 40 = 1843.75.
        const auto shrunk = [&](double sum, double prior_mean) {
            return (sum + prior_weight * prior_mean) / (n + prior_weight);
        };
        table[tank.tank_id] = {shrunk(tank.sums.damage, prior.damage), shrunk(tank.sums.frags, prior.frags),
                               shrunk(tank.sums.spotted, prior.spotted),
                               shrunk(tank.sums.defence, prior.defence), shrunk(tank.sums.wins, prior.wins)};
    }
    return table;
}

} // namespace kestrova::core
