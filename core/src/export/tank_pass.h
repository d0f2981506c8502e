#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "publisher.h"
#include "stats/statistics.h"

namespace kestrova::core {

// The second pass over a written players file: adds every player's figures in the tank of this
// battle and replaces the file whole. A failure is logged and leaves the file as it was. With a
// history, the garages the pass fetched are learned into its expected values and the players rated
// (rating, tank_rating).
std::expected<void, std::string>
add_tank_statistics(const std::filesystem::path& players_path, Publisher publisher,
                    const RetryPause& pause = sleep_for_retry,
                    const std::optional<std::filesystem::path>& history_path = std::nullopt);

// The same pass for a caller that puts the result in place itself (the host, which must first see that
// the file is still the one it shows): the completed file is written to `completed_path` and the
// players file is left alone. false, and nothing written, when no player has a tank. A failure is
// logged.
std::expected<bool, std::string>
write_tank_statistics(const std::filesystem::path& players_path, const std::filesystem::path& completed_path,
                      Publisher publisher, const RetryPause& pause = sleep_for_retry,
                      const std::optional<std::filesystem::path>& history_path = std::nullopt);

} // namespace kestrova::core
