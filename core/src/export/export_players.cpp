#include "export/export_players.h"

#include <system_error>
#include <vector>

#include <kestrova/replay/reader.h>

#include "players/player_records.h"
#include "players/players_file.h"
#include "players/roster.h"
#include "stats/statistics.h"
#include "tank_db/encyclopedia_refresh.h"
#include "tank_db/tank_database.h"
#include "text/path_text.h"

namespace kestrova::core {
namespace {

// Gathers the roster packet by packet while a recording is read, so that the recording itself is
// never held: the export's memory then does not grow with the recording's length.
class RosterSink final : public replay::PacketSink, public replay::WalkSink {
public:
    void start(std::string) override { roster = Roster(); }
    void add(replay::Packet&& packet) override { collect_roster(roster, packet.payload); }
    void add(replay::WalkEntry&& entry) override { collect_roster(roster, entry.payload); }

    Roster roster;
};

} // namespace

std::expected<Roster, std::string> read_roster(const std::filesystem::path& recording_path) {
    // A finished recording reads strictly; a copy of a live one may end inside a packet, and the
    // tolerant walk then keeps every complete packet before the cut.
    RosterSink sink;
    replay::ArchiveProblem problem;
    if (replay::open_replay_input(recording_path, sink, problem)) {
        return std::move(sink.roster);
    }
    sink.roster = Roster();
    if (auto walked = replay::walk_packets(recording_path, sink); !walked) {
        // an archive's own bytes never start a recording: its entry's fault is the one to tell, and
        // the archive's own fault comes before what its bytes gave as a plain stream
        std::string cause = walked.error();
        if (!problem.entry.empty()) {
            cause = "its data.wotreplay entry: " + problem.entry;
        } else if (!problem.archive.empty()) {
            cause = problem.archive + "; read as a plain stream: " + cause;
        }
        return std::unexpected("cannot read the recording " + quoted_path(recording_path) + ": " + cause);
    }
    return std::move(sink.roster);
}

namespace {

// The folders an export made for its players file. Unless the export succeeds they are removed again,
// deepest first, so that a failed export leaves nothing new behind.
class CreatedFolders {
public:
    CreatedFolders() = default;
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;
    ~CreatedFolders() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            std::error_code ignored;
            std::filesystem::remove(*it, ignored); // only ever empty: nothing else was written there
        }
    }

    // Makes `folder` with every missing ancestor.
    std::expected<void, std::string> create(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> missing;
        std::error_code ec;
        for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
            const auto status = std::filesystem::status(p, ec);
            if (std::filesystem::exists(status)) {
                if (!std::filesystem::is_directory(status)) {
                    return failed(p, std::make_error_code(std::errc::not_a_directory));
                }
                break;
            }
            missing.push_back(p);
            if (p == p.parent_path()) {
                break;
            }
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (std::filesystem::create_directory(*it, ec)) {
                made_.push_back(*it);
            } else if (ec) {
                return failed(*it, ec);
            }
        }
        return {};
    }
    void keep() { made_.clear(); }

private:
    static std::unexpected<std::string> failed(const std::filesystem::path& folder, std::error_code ec) {
        return std::unexpected("cannot create the players file's folder " + quoted_path(folder) + ": " +
                               ec.message());
    }

    std::vector<std::filesystem::path> made_;
};

} // namespace

std::expected<void, Failure> export_players(const std::filesystem::path& recording_path,
                                            const std::filesystem::path& players_path, Publisher publisher,
                                            FetchObserver* observer, std::optional<Publisher> tank_list) {
    auto roster = read_roster(recording_path);
    if (!roster) {
        return std::unexpected(Failure(std::move(roster.error())));
    }
    // vehicles newer than the built-in list: a cached answer is read now, a due refresh runs in the
    // background and serves later exports
    refresh_encyclopedia_when_due(publisher);
    const Publisher tanks = tank_list.value_or(publisher);
    std::vector<PlayerRecord> records = build_player_records(
        std::move(*roster), [tanks](std::uint16_t tank_id) { return lookup_tank(tanks, tank_id); });
    // made before the requests, so that an output that cannot exist costs no request
    CreatedFolders folders;
    if (auto created = folders.create(players_path.parent_path()); !created) {
        return std::unexpected(Failure(std::move(created.error())));
    }
    if (auto fetched = fetch_statistics(records, publisher, observer); !fetched) {
        return fetched;
    }
    if (auto written = write_players_file(players_path, records); !written) {
        return std::unexpected(Failure(std::move(written.error())));
    }
    folders.keep();
    return {};
}

} // namespace kestrova::core
