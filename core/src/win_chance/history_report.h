#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "publisher.h"
#include "win_chance/win_chance.h"

namespace kestrova::core {

// One tenth of the shown win chance (0-10 %, ..., 90-100 %): the mean forecast of its battles and the
// share of them won.
struct ReliabilityBin {
    double predicted = 0;
    double observed = 0;
    std::size_t battles = 0;
};

// The figures the report and the history page both show.
struct Reliability {
    static constexpr double constant_brier = 0.25; // of a forecast of 50 % for every battle
    FittedK fitted;
    std::size_t battles = 0;
    double model_brier = 0; // of the shown figure; meaningful when battles > 0
    std::array<ReliabilityBin, 10> bins{};
};

Reliability reliability_of(std::span<const ScoredBattle> battles);

// How well the win chance foretold the battles: the report's lines, each ended by a line feed.
std::string format_history_report(std::span<const ScoredBattle> battles);

// The publisher's scored battles of a history file, read without changing the file.
std::expected<std::vector<ScoredBattle>, std::string>
read_scored_battles(const std::filesystem::path& history, Publisher publisher);

} // namespace kestrova::core
