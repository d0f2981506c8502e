// How well the expected values learned from the players met recover a server's own: a synthetic
// population of 6,000 accounts over 300 tanks (known per-tank means, skill spreads, garages of a few to
// a hundred-odd tanks), battles of 14 drawn from it, each learned and rated the way the tank pass does
// it on a real history file. After 10, 50 and 200 battles it prints the median and 90th percentile
// relative error of the learned damage and win-rate expected values against the population's means
// (tanks with expected values), the share of the rosters' players who got a rating, and the time the
// pass spends on ratings per battle. Measured in one run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "history/battle_history.h"
#include "history/expected_values.h"
#include "rating/rating.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova::core;
using Clock = std::chrono::steady_clock;

constexpr int tank_count = 300;
constexpr int account_count = 6000;

struct Tank {
    std::uint8_t tier;
    double damage;   // what an average player deals a battle
    double win_rate; // ...and wins
    double frags, spotted, defence;
    double popularity;
};

struct Population {
    std::vector<Tank> tanks;                      // tank id = index + 1
    std::vector<std::vector<GarageTank>> garages; // by account (id = index + 1)
    // the population's own means of the per-battle averages, over its accounts with 20 battles
    std::vector<double> true_damage, true_win_rate;
};

Population draw_population(std::mt19937& random) {
    Population p;
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> normal(0, 1);
    for (int t = 0; t < tank_count; ++t) {
        const auto tier = static_cast<std::uint8_t>(1 + t % 10);
        // damage grows with the tier, and tanks of one tier differ by their role
        const double damage = (250 + 220 * tier) * std::exp(0.18 * normal(random));
        p.tanks.push_back({tier, damage, 0.49 + 0.02 * normal(random), 0.75 * std::exp(0.15 * normal(random)),
                           1.1 * std::exp(0.3 * normal(random)), 0.5 * std::exp(0.4 * normal(random)),
                           // a few tanks are played by many, most by few; high tiers more
                           std::exp(1.2 * normal(random)) * (0.4 + tier / 10.0)});
    }
    std::discrete_distribution<int> pick_tank(p.tanks.size(), 0, 1, [&, i = 0](double) mutable {
        return p.tanks[static_cast<std::size_t>(i++)].popularity;
    });
    std::vector<double> damage_sum(tank_count), win_sum(tank_count), counted(tank_count);
    for (int a = 0; a < account_count; ++a) {
        const double skill = std::exp(0.3 * normal(random)); // damage and frags
        const double win_skill = 0.06 * normal(random);
        // garages from a handful of tanks to well over a hundred
        const int size = std::clamp(static_cast<int>(std::exp(2.8 + 0.9 * normal(random))), 3, 250);
        std::vector<bool> owned(tank_count);
        std::vector<GarageTank> garage;
        for (int k = 0; k < size; ++k) {
            const int t = pick_tank(random);
            if (owned[static_cast<std::size_t>(t)]) {
                continue;
            }
            owned[static_cast<std::size_t>(t)] = true;
            const Tank& tank = p.tanks[static_cast<std::size_t>(t)];
            const auto battles =
                static_cast<std::uint32_t>(std::max(1.0, std::exp(3.6 + 1.3 * normal(random))));
            const double b = battles;
            // a player's figures in a tank: skill, a spread of a battle's luck shrinking with battles
            const double luck = 1 + 0.5 * normal(random) / std::sqrt(b);
            const double damage = std::max(0.0, tank.damage * skill * luck);
            const double p_win = std::clamp(tank.win_rate + win_skill, 0.05, 0.95);
            const auto wins = std::binomial_distribution<std::uint32_t>(battles, p_win)(random);
            TankTotals totals{battles,
                              wins,
                              static_cast<std::uint32_t>(std::lround(damage * b)),
                              static_cast<std::uint32_t>(std::lround(tank.frags * skill * luck * b)),
                              static_cast<std::uint32_t>(std::lround(tank.spotted * luck * b)),
                              static_cast<std::uint32_t>(std::lround(tank.defence * unit(random) * 2 * b))};
            GarageTank entry;
            entry.tank_id = static_cast<std::uint64_t>(t + 1);
            entry.has_all = true;
            entry.shown = StatisticsAnswer::Counts{battles, wins, totals.damage_dealt, 0};
            entry.totals = totals;
            garage.push_back(entry);
            if (battles >= learned_tank_battles) {
                damage_sum[static_cast<std::size_t>(t)] += totals.damage_dealt / b;
                win_sum[static_cast<std::size_t>(t)] += wins / b;
                counted[static_cast<std::size_t>(t)] += 1;
            }
        }
        p.garages.push_back(std::move(garage));
    }
    for (int t = 0; t < tank_count; ++t) {
        const double n = std::max(1.0, counted[static_cast<std::size_t>(t)]);
        p.true_damage.push_back(damage_sum[static_cast<std::size_t>(t)] / n);
        p.true_win_rate.push_back(win_sum[static_cast<std::size_t>(t)] / n);
    }
    return p;
}

double percentile(std::vector<double> values, double q) {
    if (values.empty()) {
        return NAN;
    }
    std::ranges::sort(values);
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

} // namespace

int main() {
    std::mt19937 random(36);
    const Population population = draw_population(random);
    const fs::path dir = fs::temp_directory_path() / ("kestrova-bench-rating-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "history.sqlite";
    const TierOf tier_of = [&](std::uint16_t id) -> std::optional<std::uint8_t> {
        return id >= 1 && id <= tank_count ? std::optional(population.tanks[id - 1u].tier) : std::nullopt;
    };

    std::printf("rating: %d accounts, %d tanks, battles of 14 drawn from them\n", account_count, tank_count);
    std::printf("%8s %7s %22s %22s %8s %14s\n", "battles", "tanks E", "damage error med/p90",
                "win error med/p90", "rated", "rating ms/bat");
    std::uniform_int_distribution<int> pick_account(0, account_count - 1);
    std::size_t players = 0;
    std::size_t rated = 0;
    double rating_ms = 0;
    ExpectedTable table;
    for (int battle = 1; battle <= 200; ++battle) {
        Garages garages;
        std::vector<std::uint16_t> battle_tank;
        while (garages.size() < 14) {
            const int a = pick_account(random);
            const auto& garage = population.garages[static_cast<std::size_t>(a)];
            if (garages.try_emplace(static_cast<std::uint32_t>(a + 1), garage).second) {
                battle_tank.push_back(static_cast<std::uint16_t>(
                    garage[std::uniform_int_distribution<std::size_t>(0, garage.size() - 1)(random)]
                        .tank_id));
            }
        }
        // what the pass does once the garages are in: learn them, read the sums back, rate the players
        const auto start = Clock::now();
        const auto done = with_history(
            path,
            [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
                if (auto learned = learn_garages(history.database(), Publisher::Wargaming, "eu", garages);
                    !learned) {
                    return std::unexpected(learned.error());
                }
                auto sums = tank_sums(history.database(), Publisher::Wargaming, "eu");
                if (!sums) {
                    return std::unexpected(sums.error());
                }
                table = expected_table(*sums, tier_of);
                return {};
            },
            [](const std::string&) {});
        std::size_t i = 0;
        for (const auto& [account, garage] : garages) {
            rated += rate_player(garage, battle_tank[i++], table).rating ? 1 : 0;
        }
        rating_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!done) {
            std::printf("FAILED: %s\n", done.error().c_str());
            return 1;
        }
        players += garages.size();
        if (battle == 10 || battle == 50 || battle == 200) {
            std::vector<double> damage_error, win_error;
            for (const auto& [tank_id, e] : table) {
                damage_error.push_back(std::abs(e.damage / population.true_damage[tank_id - 1u] - 1));
                win_error.push_back(std::abs(e.wins / population.true_win_rate[tank_id - 1u] - 1));
            }
            std::printf(
                "%8d %7zu %10.1f %% %7.1f %% %10.1f %% %7.1f %% %6.1f %% %14.2f\n", battle, table.size(),
                100 * percentile(damage_error, 0.5), 100 * percentile(damage_error, 0.9),
                100 * percentile(win_error, 0.5), 100 * percentile(win_error, 0.9),
                100.0 * static_cast<double>(rated) / static_cast<double>(players), rating_ms / battle);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
