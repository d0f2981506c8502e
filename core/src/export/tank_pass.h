#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "publisher.h"
#include "stats/statistics.h"

namespace kestrova::core {

// The second pass over a written players file: adds every player's figures in the tank of this
// battle and replaces the file whole. A failure is logged and leaves the file as it was.
std::expected<void, std::string> add_tank_statistics(const std::filesystem::path& players_path,
                                                     Publisher publisher,
                                                     const RetryPause& pause = sleep_for_retry);

} // namespace kestrova::core
