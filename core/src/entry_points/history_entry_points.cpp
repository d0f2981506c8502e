// The battle history's functions of core.h. noexcept like the others: an exception reaching them is
// a fault inside the core and ends the process.

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include <kestrova/core.h>
#include <kestrova/text/utf16.h>

#include "entry_points/export_cause.h"
#include "entry_points/native_path.h"
#include "history/author_career.h"
#include "history/battle_history.h"
#include "history/history_export.h"
#include "history_page/history_page.h"
#include "players/players_file_reader.h"
#include "publisher.h"
#include "win_chance/history_report.h"
#include "win_chance/win_chance.h"

namespace {

using namespace kestrova::core;

// The text must not be null, because the view is built by searching for its terminating zero. Each
// entry point therefore tests its path pointers before coming here.
std::filesystem::path path_of(const char16_t* text) {
    return native_path_from_utf16(std::u16string_view(text));
}

// Hands an outcome to the host through a struct the host may leave out. All of the fields are
// written in each call, so nothing from an earlier call stays in a reused struct.
void fill_result(core_history_result* result, const HistoryOutcome& outcome) {
    if (result == nullptr) {
        return;
    }
    // a battle kept from an earlier export is not this export's: nothing may follow or update it
    result->battle_id = outcome.kept ? 0 : outcome.battle_id.value_or(0);
    // The first match wins: no battle id gives 2, a battle kept from before 3, a history set aside
    // 1, and the rest 0. An outcome that is both kept and set aside thus reports 3.
    result->status = !outcome.battle_id ? 2 : outcome.kept ? 3 : outcome.set_aside ? 1 : 0;
    const std::u16string notice = kestrova::text::utf16_from_utf8_lossy(outcome.notice);
    // One unit is held back for the terminating zero: in an array of 8 units, a notice of 10 is
    // cut to 7 and the zero goes to index 7.
    const std::size_t n = std::min(notice.size(), std::size(result->notice) - 1);
    std::copy_n(notice.begin(), n, result->notice);
    result->notice[n] = u'\0';
}

// The values are matched to members by position, here and in career_of, so their order must follow
// the member order of both structs.
PlayerRecord::CareerCounts counts_of(const core_career& career) {
    return {career.battles, career.wins, career.losses, career.damage_dealt};
}

core_career career_of(const PlayerRecord::CareerCounts& counts) {
    return {counts.battles, counts.wins, counts.losses, counts.damage_dealt};
}

} // namespace

extern "C" {

int32_t core_export_players_to_history(const char16_t* recording_path, const char16_t* players_path,
                                       uint8_t publisher, const char16_t* history_path,
                                       const char16_t* battle_key, core_export_cause* cause,
                                       core_history_result* result) noexcept {
    return core_export_players_to_history_as(recording_path, players_path, publisher, history_path,
                                             battle_key, nullptr, cause, result);
}

// The return value speaks for the export alone: 0 for done, 1 for failed, -1 for a missing path.
// How the battle fared in the history is told through `result`.
int32_t core_export_players_to_history_as(const char16_t* recording_path, const char16_t* players_path,
                                          uint8_t publisher, const char16_t* history_path,
                                          const char16_t* battle_key, const char16_t* author_nickname,
                                          core_export_cause* cause, core_history_result* result) noexcept {
    const bool no_author = author_nickname == nullptr || *author_nickname == u'\0';
    // With neither a history nor a nickname the plain export does the whole job, including the
    // judging of its own paths, which is why this test stands before the null check. `result` is
    // filled first, since the plain export does not know of it.
    if (history_path == nullptr && no_author) {
        fill_result(result, HistoryOutcome{});
        return core_export_players_with_cause(recording_path, players_path, publisher, cause);
    }
    if (recording_path == nullptr || players_path == nullptr) {
        return -1;
    }
    // A null pointer becomes an empty string here, as constructing a std::u16string from null is
    // undefined.
    const auto utf8 = [](const char16_t* text) {
        return text != nullptr ? kestrova::text::utf8_from_utf16_lossy(std::u16string(text)) : std::string();
    };
    // A nickname alone is enough to get this far, so the history path may be missing; the target
    // then carries an empty path.
    const HistoryTarget target{history_path != nullptr ? path_of(history_path) : std::filesystem::path(),
                               utf8(battle_key), utf8(author_nickname)};
    HistoryOutcome outcome;
    const auto exported = export_players_to_history(path_of(recording_path), path_of(players_path),
                                                    publisher_from_byte(publisher), target, outcome);
    if (cause != nullptr) {
        *cause = exported ? core_export_cause{CORE_EXPORT_OK, {}} : cause_of(exported.error());
    }
    // After a failed export the host gets a blank outcome, even if `outcome` was partly filled
    // before the failure, so it has no battle id to follow.
    fill_result(result, exported ? outcome : HistoryOutcome{});
    return exported ? 0 : 1;
}

int32_t core_record_tank_figures(const char16_t* history_path, int64_t battle_id,
                                 const char16_t* players_path, core_history_result* result) noexcept {
    if (history_path == nullptr || players_path == nullptr) {
        return -1;
    }
    const HistoryOutcome outcome =
        record_tank_figures(path_of(history_path), battle_id, path_of(players_path));
    fill_result(result, outcome);
    // Success is judged by the battle id: an outcome without one returns 1, and its notice has
    // already been passed on through `result`.
    return outcome.battle_id ? 0 : 1;
}

// Returns 0 for known counts, 1 for a hidden career and 2 for a failed request. `career` is
// written only with 0, so the host must not read it after another answer.
int32_t core_fetch_career(uint32_t account_id, uint8_t publisher, core_career* career,
                          core_export_cause* cause) noexcept {
    if (career == nullptr) {
        return -1;
    }
    const CareerAnswer answer = fetch_author_career(account_id, publisher_from_byte(publisher));
    if (cause != nullptr) {
        *cause = answer.failure ? cause_of(*answer.failure) : core_export_cause{CORE_EXPORT_OK, {}};
    }
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later. Whatever is not returned inside the switch ends as 2.
    switch (answer.kind) {
    case CareerKind::known:
        *career = career_of(answer.counts);
        return 0;
    case CareerKind::hidden:
        return 1;
    case CareerKind::failed:
        break;
    }
    return 2;
}

int32_t core_battle_start_career(const char16_t* history_path, int64_t battle_id,
                                 core_career* career) noexcept {
    if (history_path == nullptr || career == nullptr) {
        return -1;
    }
    auto history = BattleHistory::open(path_of(history_path));
    if (!history) {
        return 2;
    }
    // The answer has two layers: the outer one is empty when the read failed, which returns 2, and
    // the inner one when no start counts are there for this battle, which returns 1.
    const auto counts = history->author_start_counts(battle_id);
    if (!counts) {
        return 2;
    }
    if (!*counts) {
        return 1;
    }
    *career = career_of(**counts);
    return 0;
}

// Derives one outcome from two career readings and stores it for each of the given battles, so a
// group of three gets the same outcome three times. Returns that outcome's code,
// CORE_OUTCOME_UNKNOWN when the readings do not yield one, or -1 for bad arguments or a failed
// store.
int32_t core_settle_battles(const char16_t* history_path, const int64_t* battle_ids, int32_t count,
                            const core_career* at_start, const core_career* now) noexcept {
    // A count below 1 must be turned away before the casts to unsigned types further down, where
    // -1 would become a huge number.
    if (history_path == nullptr || battle_ids == nullptr || count < 1 || at_start == nullptr ||
        now == nullptr) {
        return -1;
    }
    const PlayerRecord::CareerCounts before = counts_of(*at_start);
    const PlayerRecord::CareerCounts after = counts_of(*now);
    const auto outcome = outcome_between(before, after, static_cast<std::uint64_t>(count));
    // This return comes before the history is opened, so an undecided group leaves the stored
    // battles as they are.
    if (!outcome) {
        return CORE_OUTCOME_UNKNOWN;
    }
    // only a battle settled on its own has its own damage: two battles' damage cannot be split
    std::optional<std::int64_t> damage;
    // The comparison guards the subtraction: 120000 before and 123500 after give 3500, while a
    // later reading below the earlier one leaves the damage empty.
    if (count == 1 && after.damage_dealt >= before.damage_dealt) {
        damage = static_cast<std::int64_t>(after.damage_dealt - before.damage_dealt);
    }
    const std::span<const int64_t> ids(battle_ids, static_cast<std::size_t>(count));
    const auto stored = with_history(
        path_of(history_path),
        [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
            for (const int64_t id : ids) {
                // The first battle that cannot be stored ends the loop and passes its error to
                // with_history; later ids are not tried.
                if (auto set = history.set_outcome(id, *outcome, damage); !set) {
                    return set;
                }
            }
            return {};
        },
        [](const std::string&) {});
    if (!stored) {
        return -1;
    }
    switch (*outcome) {
    case Outcome::win:
        return CORE_OUTCOME_WIN;
    case Outcome::loss:
        return CORE_OUTCOME_LOSS;
    case Outcome::draw:
        break;
    }
    return CORE_OUTCOME_DRAW;
}

int32_t core_settle_battle(const char16_t* history_path, int64_t battle_id, const core_career* at_start,
                           const core_career* now) noexcept {
    // The address of the by-value parameter is good until this call returns. A count of 1 also
    // lets the battle's own damage be stored.
    return core_settle_battles(history_path, &battle_id, 1, at_start, now);
}

int32_t core_session_figures(const core_career* at_first_battle, const core_career* now,
                             core_session* session) noexcept {
    if (at_first_battle == nullptr || now == nullptr || session == nullptr) {
        return -1;
    }
    const auto figures = session_figures(counts_of(*at_first_battle), counts_of(*now));
    // Readings that give no figures return 1 and leave `session` untouched.
    if (!figures) {
        return 1;
    }
    *session = core_session{figures->battles, figures->wins, figures->win_percent, figures->avg_damage};
    return 0;
}

int32_t core_win_chance_k(const char16_t* history_path, uint8_t publisher, double* k,
                          int32_t* fitted_on) noexcept {
    if (history_path == nullptr || k == nullptr || fitted_on == nullptr) {
        return -1;
    }
    // A history that cannot be read is no error here: `fitted` keeps its default values, which the
    // host receives with a return of 0.
    FittedK fitted;
    if (auto battles = read_scored_battles(path_of(history_path), publisher_from_byte(publisher))) {
        fitted = fit_k(*battles);
    }
    *k = fitted.k;
    *fitted_on = static_cast<int32_t>(fitted.battles);
    return 0;
}

// The file's records give a strength difference as seen from `team`, `k` turns it into a
// probability, and that is brought into the form shown. `percent` is written only when 0 is
// returned.
int32_t core_win_chance(const char16_t* players_path, uint32_t team, double k, double* percent) noexcept {
    if (players_path == nullptr || percent == nullptr || (team != 1 && team != 2)) {
        return -1;
    }
    const auto records = read_players_file(path_of(players_path));
    if (!records) {
        return 1;
    }
    *percent = shown_percent(win_probability(k, strength_difference(*records, team)));
    return 0;
}

int32_t core_write_history_page(const char16_t* history_path, uint8_t publisher, const char16_t* page_path,
                                int64_t* battles, core_history_result* result) noexcept {
    if (history_path == nullptr || page_path == nullptr) {
        return -1;
    }
    // as long as a battle's write may keep the file: the page is written at a player's request
    constexpr int busy_ms = 5000;
    const auto written = write_history_page(path_of(history_path), publisher_from_byte(publisher),
                                            path_of(page_path), busy_ms);
    // The count is set to 0 on failure too, so the host never reads a stale number.
    if (battles != nullptr) {
        *battles = written ? static_cast<int64_t>(*written) : 0;
    }
    HistoryOutcome outcome;
    if (!written) {
        outcome.notice = written.error().message;
    }
    fill_result(result, outcome);
    // The outcome above has no battle id, so fill_result has just set status 2 even for a written
    // page. The status is therefore set again, and this must stay after that call.
    if (result != nullptr) {
        result->status = written ? 0 : 2;
    }
    if (written) {
        return 0;
    }
    // A fault of the history returns 1, any other fault of the page 2.
    return written.error().kind == PageError::Kind::history ? 1 : 2;
}

int32_t core_history_newest_publisher(const char16_t* history_path, uint8_t* publisher) noexcept {
    if (history_path == nullptr || publisher == nullptr) {
        return -1;
    }
    auto history = open_history_to_read(path_of(history_path));
    if (!history) {
        return 1;
    }
    const auto newest = history->newest_publisher();
    // A failed read and a history that names no publisher both return 1, with `publisher` left as
    // it was.
    if (!newest || !*newest) {
        return 1;
    }
    *publisher = static_cast<uint8_t>(**newest);
    return 0;
}

} // extern "C"
