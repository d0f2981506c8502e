#pragma once

// The expected values learned from the garages of the players met: per publisher and region, each
// account counted once (its first whole garage), and per tank the number of accounts and the sums of
// their per-battle averages. The tables live in the battle history's file.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/sqlite_db.h"
#include "publisher.h"
#include "rating/rating.h"
#include "stats/garage.h"

namespace kestrova::core {

// Only an account's tanks with this many battles count, and a tank needs this many accounts for
// expected values; the prior weighs as much as this many accounts.
inline constexpr std::uint32_t learned_tank_battles = 20;
inline constexpr std::int64_t expected_tank_accounts = 5;
inline constexpr double prior_weight = 25;

// One tank's row: n accounts and the sums over them of their per-battle averages (wins as a share).
struct TankSums {
    std::uint16_t tank_id = 0;
    std::int64_t accounts = 0;
    RatingFigures sums;
};

// The accounts of `garages` not counted before add their tanks to the sums, in one transaction.
// Returns how many accounts were new.
std::expected<std::size_t, sqlite::Error> learn_garages(sqlite::Database& db, Publisher publisher,
                                                        std::string_view region, const Garages& garages);

// Every tank's sums, by tank id.
std::expected<std::vector<TankSums>, sqlite::Error> tank_sums(sqlite::Database& db, Publisher publisher,
                                                              std::string_view region);

// How many accounts the sums hold.
std::expected<std::int64_t, sqlite::Error> counted_accounts(sqlite::Database& db, Publisher publisher,
                                                            std::string_view region);

// E = (n mean + 25 prior) / (n + 25) of every tank with at least 5 accounts, where the prior is the
// n-weighted mean of the means of the tanks of the same tier (of all tanks when the tier is unknown).
using TierOf = std::function<std::optional<std::uint8_t>(std::uint16_t tank_id)>;
ExpectedTable expected_table(std::span<const TankSums> tanks, const TierOf& tier_of);

// The tier of a tank from the publisher's tank list, when it knows one.
std::optional<std::uint8_t> tier_in_tank_list(Publisher publisher, std::uint16_t tank_id);

// The expected values of a history file as CSV: "tank_id,tank,tier,accounts,damage,win_rate,frags,
// spotted,defence", one row per tank that has them, by tank id; the win rate in percent, every figure
// per battle. The file is opened as a history (and so brought to the current layout).
std::expected<std::string, std::string> expected_values_csv(const std::filesystem::path& history,
                                                            Publisher publisher, std::string_view region);

// "Expected values: T tanks from A players": the tanks that have them, the accounts counted.
std::expected<std::string, std::string> expected_values_line(const std::filesystem::path& history,
                                                             Publisher publisher, std::string_view region);

} // namespace kestrova::core
