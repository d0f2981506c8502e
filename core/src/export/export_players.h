#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "players/roster.h"
#include "publisher.h"
#include "stats/statistics.h"

namespace kestrova::core {

// The roster of one recording: from its strict read, or else from the tolerant walk.
std::expected<Roster, std::string> read_roster(const std::filesystem::path& recording_path);

// What the recording says of the battle beyond its records, for a caller that keeps the battle.
struct ExportedBattle {
    std::optional<std::uint64_t> arena_id;
    std::optional<std::string> author_nickname;
};
// Sees the records once their statistics are in, before the file is written, and may add to them.
using BeforeWrite = std::function<void(const ExportedBattle&, std::vector<PlayerRecord>&)>;

// Reads the roster of one recording, fetches every account's statistics from the publisher's
// service and writes the players file. The file is written only once every request succeeded.
// `observer`, when given, is told of every statistics request. Vehicles are named from the publisher's
// tank list, or from `tank_list` when an old caller chose another one. `before_write`, when given,
// sees the records before the file is written.
std::expected<void, Failure> export_players(const std::filesystem::path& recording_path,
                                            const std::filesystem::path& players_path, Publisher publisher,
                                            FetchObserver* observer = nullptr,
                                            std::optional<Publisher> tank_list = std::nullopt,
                                            const BeforeWrite& before_write = {});

} // namespace kestrova::core
