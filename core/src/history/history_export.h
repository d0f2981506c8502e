#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/export_players.h"
#include "failure.h"
#include "players/player_record.h"
#include "publisher.h"

namespace kestrova::core {

// The battle's identity in the history. The arena's number from the recording serves every copy of
// it (F1, the roster retry, another tool's export); without it the caller's key (e.g. the recording
// folder and its start), and without that the author and the set of accounts.
std::string battle_key(Publisher publisher, std::string_view region, const ExportedBattle& battle,
                       std::string_view caller_key, const std::vector<PlayerRecord>& records);

// What became of the history in one export; the export itself never fails because of it.
struct HistoryOutcome {
    std::optional<std::int64_t> battle_id; // the battle's row, when it was recorded
    bool set_aside = false;                // an unusable file was moved aside and a new one started
    // the battle was in the history since longer than the replace window: its rows were kept, and a
    // tank pass must not change them either
    bool kept = false;
    std::string notice; // one line for the player when set_aside, kept or not recorded
};

struct HistoryTarget {
    std::filesystem::path path;
    std::string caller_key;
    // the author's nickname as the caller knows it (a recording folder's name), for a recording that
    // names no author of its own roster; empty: none
    std::string author_nickname = {};
};

// Marks the record `nickname` names (text::find_author_nickname) as the author's, unless a record is
// marked already or the nickname is empty.
void mark_author_by_nickname(std::vector<PlayerRecord>& records, std::string_view nickname);

// export_players, with the author marked from the target's nickname when the recording names none,
// the battle recorded in the history and met_before added to the players file.
std::expected<void, Failure> export_players_to_history(const std::filesystem::path& recording_path,
                                                       const std::filesystem::path& players_path,
                                                       Publisher publisher, const HistoryTarget& target,
                                                       HistoryOutcome& outcome,
                                                       FetchObserver* observer = nullptr);

// After the tank pass: writes the players file's tank figures into the battle's rows (the battle id
// its export gave: a roster retry writes another file, which the host then moves into place).
HistoryOutcome record_tank_figures(const std::filesystem::path& history_path, std::int64_t battle_id,
                                   const std::filesystem::path& players_path);

// The region stored with a battle: the code of the publisher's current region, empty for a lone one.
std::string region_text(Publisher publisher);

} // namespace kestrova::core
