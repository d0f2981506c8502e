#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "failure.h"
#include "publisher.h"
#include "stats/statistics.h"

namespace kestrova::core {

// Reads the roster of one recording, fetches every account's statistics from the publisher's
// service and writes the players file. The file is written only once every request succeeded.
// `observer`, when given, is told of every statistics request.
std::expected<void, Failure> export_players(const std::filesystem::path& recording_path,
                                            const std::filesystem::path& players_path, Publisher publisher,
                                            FetchObserver* observer = nullptr);

} // namespace kestrova::core
