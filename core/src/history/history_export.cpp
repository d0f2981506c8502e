/*
 * Connects the export of a recording with the battle history. export_players_to_history hands
 * export_players a callback that marks the author, stores the battle and lets the records gain
 * what the history knows about them; record_tank_figures later updates a stored battle from the
 * players file. Both go through run_on_history, which turns the result into a HistoryOutcome: the
 * battle's row id, or a notice that is also logged.
 */
#include "history/history_export.h"

#include <algorithm>

#include <kestrova/text/nickname_match.h>

#include "config/service_settings.h"
#include "history/battle_history.h"
#include "log/core_log.h"
#include "players/players_file_reader.h"
#include "text/path_text.h"

namespace kestrova::core {
namespace {

constexpr std::string_view log_tag = "[history] ";

// The outcome holds one notice, so a later line replaces an earlier one; the log keeps both.
void note(HistoryOutcome& outcome, const std::string& line) {
    core_log(std::string(log_tag) + line);
    outcome.notice = line;
}

// Runs `work`, which gives the battle's row, on the history; `outcome` hears what became of it.
template <class Work>
bool run_on_history(const std::filesystem::path& path, HistoryOutcome& outcome, Work work) {
    // The work can run twice: when the file turns out damaged, with_history moves it aside and
    // repeats the work on a fresh one. Work passed in here must therefore give the same result
    // when started again.
    const auto done = with_history(
        path,
        [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
            auto id = work(history);
            if (!id) {
                return std::unexpected(std::move(id.error()));
            }
            outcome.battle_id = *id;
            return {};
        },
        [&](const std::string& line) {
            outcome.set_aside = true;
            note(outcome, line);
        });
    if (!done) {
        // The work may have set an id before the failure, and no caller should go on with a row
        // that was not kept.
        outcome.battle_id.reset();
        if (!done.error().empty()) { // empty: the history is off and the player has heard why
            note(outcome, done.error());
        }
    }
    return done.has_value();
}

} // namespace

std::string region_text(Publisher publisher) {
    return std::string(current_region(publisher_info(publisher)).code);
}

std::string battle_key(Publisher publisher, std::string_view region, const ExportedBattle& battle,
                       std::string_view caller_key, const std::vector<PlayerRecord>& records) {
    // arena numbers are the publisher's and the realm's own: the same number elsewhere is another battle.
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict overlap for "literal" + string.
    std::string key(publisher_info(publisher).tag);
    key.append("/").append(region).append("/");
    if (battle.arena_id) {
        return key.append("arena:").append(std::to_string(*battle.arena_id));
    }
    if (!caller_key.empty()) {
        return key.append("caller:").append(caller_key);
    }
    std::vector<std::uint32_t> ids;
    for (const auto& record : records) {
        ids.push_back(record.account_id);
    }
    // Sorted, so that the order of the records does not change the key: accounts 30 and 10 with
    // author Ann give a key ending in roster:Ann,10,30.
    std::ranges::sort(ids);
    key.append("roster:").append(battle.author_nickname.value_or(""));
    for (const std::uint32_t id : ids) {
        key.append(",").append(std::to_string(id));
    }
    return key;
}

void mark_author_by_nickname(std::vector<PlayerRecord>& records, std::string_view nickname) {
    if (nickname.empty() ||
        std::ranges::any_of(records, [](const PlayerRecord& r) { return r.is_author.value_or(false); })) {
        return;
    }
    // A record without a nickname still takes a place in the list, because the index found is used
    // directly on the records.
    std::vector<std::optional<std::string_view>> nicknames;
    nicknames.reserve(records.size());
    for (const auto& record : records) {
        nicknames.push_back(record.nickname ? std::optional<std::string_view>(*record.nickname)
                                            : std::nullopt);
    }
    if (const auto author = text::find_author_nickname(nicknames, nickname)) {
        records[*author].is_author = true;
    }
}

std::expected<void, Failure> export_players_to_history(const std::filesystem::path& recording_path,
                                                       const std::filesystem::path& players_path,
                                                       Publisher publisher, const HistoryTarget& target,
                                                       HistoryOutcome& outcome, FetchObserver* observer) {
    const BeforeWrite record = [&](const ExportedBattle& battle, std::vector<PlayerRecord>& records) {
        // after the statistics: a service that fills nicknames in has given its names to match against
        mark_author_by_nickname(records, target.author_nickname);
        // Without a history path the author mark set above still reaches the records.
        if (target.path.empty()) {
            return;
        }
        if (records.empty()) {
            return; // a copy taken before the roster was written: the export that reads it records the battle
        }
        const std::string region = region_text(publisher);
        const BattleEntry entry{battle_key(publisher, region, battle, target.caller_key, records),
                                utc_timestamp_now(), publisher, region, &records};
        // the records gain met_before only when the whole battle went in
        std::vector<PlayerRecord> copy;
        std::optional<std::string> kept_since;
        if (run_on_history(target.path, outcome,
                           [&](BattleHistory& history) -> std::expected<std::int64_t, sqlite::Error> {
                               // Copied inside the work, so that a second run starts from
                               // untouched records and not from a half-filled copy. The entry
                               // points at the originals, which stay unchanged until the run is
                               // over.
                               copy = records;
                               auto recorded = history.record_battle(entry, copy);
                               if (!recorded) {
                                   return std::unexpected(std::move(recorded.error()));
                               }
                               kept_since = recorded->kept_since;
                               return recorded->id;
                           })) {
            records = std::move(copy);
        }
        // kept_since can be left over from a run that failed afterwards; the id is set only when
        // the run succeeded.
        if (kept_since && outcome.battle_id) {
            outcome.kept = true;
            note(outcome,
                 "Battle already in the history (first recorded " + *kept_since + "): its figures are kept");
        }
    };
    // The callback returns nothing, so a history failure shows only in the outcome and does not
    // become this function's Failure.
    return export_players(recording_path, players_path, publisher, observer, std::nullopt, record);
}

HistoryOutcome record_tank_figures(const std::filesystem::path& history_path, std::int64_t battle_id,
                                   const std::filesystem::path& players_path) {
    HistoryOutcome outcome;
    auto records = read_players_file(players_path);
    if (!records) {
        note(outcome, "the battle history keeps no tank figures: " + records.error());
        return outcome;
    }
    // When the history has no such battle the run still succeeds, but the outcome's battle_id
    // stays empty.
    run_on_history(history_path, outcome,
                   [&](BattleHistory& history) { return history.update_tank_figures(battle_id, *records); });
    return outcome;
}

} // namespace kestrova::core
