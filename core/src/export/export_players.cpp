#include "export/export_players.h"

#include <system_error>

#include <kestrova/replay/reader.h>

#include "players/player_records.h"
#include "players/players_file.h"
#include "players/roster.h"
#include "stats/statistics.h"
#include "tank_db/tank_database.h"
#include "text/path_text.h"

namespace kestrova::core {
namespace {

// A finished recording reads strictly; a copy of a live one may end inside a packet, and the
// tolerant walk then keeps every complete packet before the cut.
std::expected<Roster, std::string> read_roster(const std::filesystem::path& recording_path) {
    Roster roster;
    if (const auto data = replay::open_replay_input(recording_path)) {
        for (const replay::Packet& packet : data->packets) {
            collect_roster(roster, packet.payload);
        }
        return roster;
    }
    auto entries = replay::walk_packets(recording_path);
    if (!entries) {
        return std::unexpected("cannot read the recording " + quoted_path(recording_path) + ": " +
                               entries.error());
    }
    for (const replay::WalkEntry& entry : *entries) {
        collect_roster(roster, entry.payload);
    }
    return roster;
}

std::expected<void, std::string> create_parent_folder(const std::filesystem::path& players_path) {
    const std::filesystem::path parent = players_path.parent_path();
    if (parent.empty()) {
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        return std::unexpected("cannot create the players file's folder " + quoted_path(parent) + ": " +
                               ec.message());
    }
    return {};
}

} // namespace

std::expected<void, std::string> export_players(const std::filesystem::path& recording_path,
                                                const std::filesystem::path& players_path,
                                                Publisher publisher) {
    auto roster = read_roster(recording_path);
    if (!roster) {
        return std::unexpected(std::move(roster.error()));
    }
    std::vector<PlayerRecord> records = build_player_records(std::move(*roster), lookup_tank);
    if (auto created = create_parent_folder(players_path); !created) {
        return created;
    }
    if (auto fetched = fetch_statistics(records, publisher); !fetched) {
        return fetched;
    }
    return write_players_file(players_path, records);
}

} // namespace kestrova::core
