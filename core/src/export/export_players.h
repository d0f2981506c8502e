#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "failure.h"
#include "players/roster.h"
#include "publisher.h"
#include "stats/statistics.h"

namespace kestrova::core {

// The roster of one recording: from its strict read, or else from the tolerant walk.
std::expected<Roster, std::string> read_roster(const std::filesystem::path& recording_path);

// Reads the roster of one recording, fetches every account's statistics from the publisher's
// service and writes the players file. The file is written only once every request succeeded.
// `observer`, when given, is told of every statistics request. Vehicles are named from the publisher's
// tank list, or from `tank_list` when an old caller chose another one.
std::expected<void, Failure> export_players(const std::filesystem::path& recording_path,
                                            const std::filesystem::path& players_path, Publisher publisher,
                                            FetchObserver* observer = nullptr,
                                            std::optional<Publisher> tank_list = std::nullopt);

} // namespace kestrova::core
