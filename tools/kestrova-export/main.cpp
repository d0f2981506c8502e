// kestrova-export RECORDING PLAYERS_JSON [--publisher wg|lesta] [--career-only] [--quiet] [--history FILE]
// kestrova-export --history-report FILE [--publisher wg|lesta]
// kestrova-export --expected-values FILE [--publisher wg|lesta] [--region eu|na|asia]
// kestrova-export --history-page FILE OUT.html [--publisher wg|lesta]
//
// Drives the core as the host does: load the tank databases, select the publisher's database,
// export, then add the statistics in each player's tank. The export and the pass is called below the C
// boundary, which drops the failure's message, so that a user of the command line learns why it failed. The
// exit code is the export's result (0 or 1); usage errors exit with 2.

#include <cstdio>
#include <expected>
#include <new>
#include <string>
#include <vector>

#include <kestrova/core.h>

#include "arguments.h"
#include "entry_points/native_path.h"
#include "export/export_players.h"
#include "export/tank_pass.h"
#include "history/expected_values.h"
#include "history/history_export.h"
#include "output_path.h"
#include "players/players_file_reader.h"
#include "progress.h"
#include "roster_table.h"
#include "text_output.h"
#include "win_chance/history_report.h"
#include "win_chance/win_chance.h"

namespace {

using kestrova::tools::write_text;

// A message on standard error; if even that fails there is no one left to tell.
void tell(const std::string& message) {
    static_cast<void>(write_text(stderr, "kestrova-export: " + message + "\n"));
}

// Standard output that cannot take the text (closed, a full disk) fails the run: a script must not
// read a cut-off roster as a complete one.
int printed(std::string_view text) {
    if (!write_text(stdout, text)) {
        tell("cannot write to standard output");
        return 1;
    }
    return 0;
}

// Printed exactly as it stands, line breaks and indentation included. parse_arguments does not
// read it, so a new or changed option has to be entered here by hand.
constexpr std::string_view help_text =
    R"(usage: kestrova-export RECORDING PLAYERS_JSON [--publisher wg|lesta] [--career-only] [--quiet]
                       [--history FILE]
       kestrova-export --history-report FILE [--publisher wg|lesta] [--region eu|na|asia]
       kestrova-export --expected-values FILE [--publisher wg|lesta] [--region eu|na|asia]
       kestrova-export --history-page FILE OUT.html [--publisher wg|lesta]

Reads the battle roster from RECORDING (a live recording such as data.wotreplay, a copy of one,
or a finished .wotbreplay archive), asks the publisher's account service for every player's
statistics and writes the players file PLAYERS_JSON (a new file, or one it replaces whole; through a
symbolic link, the file it names). Then it asks for every player's statistics
in the tank of this battle and writes the file again with them; when that fails, the file keeps
the career statistics and the run still succeeds. On success it prints the roster and the win
chance of team 1 (with k = 1 unless the history holds enough battles to fit it).

  --publisher wg|lesta  whose account service and tank database to use (default: wg)
  --career-only         write the career statistics only, without the tank pass
  --quiet               print no roster and no progress (which batch, which attempt,
                        waiting for the service: on standard error); a failure still
                        prints its cause on standard error
  --history FILE        record the battle in the battle history FILE (SQLite, made when
                        missing) and add "met_before" to the players it met before; a
                        damaged history is set aside as FILE.bad (FILE.bad-2, ...), one
                        held by another program is left as it is; it never fails the
                        export. A battle recorded over 15 minutes ago keeps its figures.
                        With the tank pass, each player's garage is learned into the
                        expected values kept there and the players get "rating" and
                        "tank_rating" against them
  --history-report FILE how well the win chance foretold the publisher's battles in FILE,
                        and how many expected values it has learned (read only: the file
                        is never changed)
  --expected-values FILE
                        the expected values learned in FILE as CSV on standard output:
                        tank_id,tank,tier,accounts,damage,win_rate,frags,spotted,defence
                        (win rate in percent, every figure per battle)
  --region eu|na|asia   the Wargaming region of the expected values (default: as
                        KESTROVA_WG_REGION says)
  --history-page FILE OUT.html
                        write the publisher's battles in FILE as one web page, OUT.html,
                        that opens from disk in a browser with no network (FILE is only
                        read; a damaged, locked or newer history writes no page)
  --help                show this text

Exit code: 0 exported, 1 export failed or its output could not be written (the cause
is printed on standard error), 2 usage error.

Environment (an unset or empty value uses the compiled-in default):
  KESTROVA_WG_REGION              Wargaming realm: eu, na or asia (default eu)
  KESTROVA_WG_API_HOST_EU         Wargaming account service of each realm,
  KESTROVA_WG_API_HOST_NA           e.g. https://api.wotblitz.eu
  KESTROVA_WG_API_HOST_ASIA
  KESTROVA_LESTA_API_HOST         Lesta account service
  KESTROVA_WG_APPLICATION_IDS     comma-separated Wargaming application ids, used in rotation
  KESTROVA_LESTA_APPLICATION_IDS  comma-separated Lesta application ids, used in rotation
                                  (32 hexadecimal digits each; spaces and empty items are ignored;
                                  the publishers' developer rooms hand them out)
  KESTROVA_TANKS_DB_BASE          address of the folder that holds tanks_wargaming.json and
                                  tanks_lesta.json to download (used as given); empty or unset
                                  with no compiled-in address: the built-in tank lists
  LOCALAPPDATA                    the log goes to LOCALAPPDATA/Kestrova/log.txt, and the
                                  publisher's vehicle list is kept there for a day; without it
                                  the core logs nothing and keeps nothing
)";

// "Win chance of team 1: 57.3 %": k fitted on the history when it holds enough battles, else 1.
std::string win_chance_line(const std::filesystem::path& players,
                            const std::optional<std::u16string>& history, std::uint8_t publisher) {
    using namespace kestrova::core;
    // The default also stays in force when the history cannot be read: the failure is not reported
    // here, and the line is still printed.
    double k = default_k;
    if (history) {
        if (auto battles =
                read_scored_battles(native_path_from_utf16(*history), publisher_from_byte(publisher))) {
            k = fit_k(*battles).k;
        }
    }
    const auto records = read_players_file(players);
    // A players file that cannot be read counts as no difference in strength between the teams, so
    // this function always has a line to return.
    const double difference = records ? strength_difference(*records, 1) : 0.0;
    // A percentage up to 100.0 gives 30 characters and the terminating null, which fits well;
    // snprintf would cut a longer text off and not write past the end.
    char line[64];
    std::snprintf(line, sizeof line, "Win chance of team 1: %.1f %%\n",
                  shown_percent(win_probability(k, difference)));
    return line;
}

// Reads the history twice, once for the scored battles and once for the learned expected values.
// Nothing is printed until both reads have succeeded, so a failure leaves standard output empty
// and gives exit code 1.
int report(const std::u16string& history, std::uint8_t publisher, const std::optional<std::string>& region) {
    using namespace kestrova::core;
    const auto battles = read_scored_battles(native_path_from_utf16(history), publisher_from_byte(publisher));
    if (!battles) {
        tell(battles.error());
        return 1;
    }
    const Publisher chosen = publisher_from_byte(publisher);
    // A region from the command line wins; without one, region_text supplies the region for the
    // publisher.
    const auto line =
        expected_values_line(native_path_from_utf16(history), chosen, region.value_or(region_text(chosen)));
    if (!line) {
        tell(line.error());
        return 1;
    }
    return printed(format_history_report(*battles) + *line);
}

// Prints the learned values as CSV. Only the CSV itself goes to standard output and errors go to
// standard error, so the output can be redirected straight into a file.
int expected_values(const std::u16string& history, std::uint8_t publisher,
                    const std::optional<std::string>& region) {
    using namespace kestrova::core;
    // Loaded before the CSV is built, whose rows carry a tank's name and tier beside its id. The
    // history report prints no such columns and does without this step.
    core_init_tank_databases();
    const Publisher chosen = publisher_from_byte(publisher);
    const auto csv =
        expected_values_csv(native_path_from_utf16(history), chosen, region.value_or(region_text(chosen)));
    if (!csv) {
        tell(csv.error());
        return 1;
    }
    return printed(*csv);
}

// Goes through the C interface, unlike the other history modes: success is a return value of 0,
// and the count and the message come back through the two out parameters. The page path is
// converted to UTF-8 only for the message.
int history_page(const std::u16string& history, const std::u16string& page, std::uint8_t publisher) {
    std::int64_t battles = 0;
    // Zeroed so that the notice reads as empty text if the call does not fill it.
    core_history_result result{};
    if (core_write_history_page(history.c_str(), publisher, page.c_str(), &battles, &result) != 0) {
        tell(kestrova::tools::utf8_for_display(result.notice));
        return 1;
    }
    return printed("History page: " + kestrova::tools::utf8_for_display(page) + " (" +
                   std::to_string(battles) + " battles)\n");
}

// Carries out one command and returns its exit code. The history modes return before a recording
// is touched. An export settles the output path, loads the tank databases, writes the career
// statistics, adds the tank statistics and prints the roster, in that order. Once the career
// statistics are written, a failed tank pass or an unreadable roster no longer changes the code
// from 0; only standard output that cannot be written, or a lack of memory, still gives 1.
int run(const std::vector<std::u16string>& args) {
    const auto parsed = kestrova::tools::parse_arguments(args);
    if (!parsed) {
        tell(parsed.error());
        return 2;
    }
    // Has to come before the modes: for "--history-report FILE --help" the parser returns with
    // both fields set, and the help text must win.
    if (parsed->help) {
        return printed(help_text);
    }
    // parse_arguments refuses combinations of the three history modes, so at most one of these
    // tests can succeed and their order does not matter.
    if (parsed->history_report) {
        return report(*parsed->history_report, parsed->publisher, parsed->region);
    }
    if (parsed->expected_values) {
        return expected_values(*parsed->expected_values, parsed->publisher, parsed->region);
    }
    if (parsed->history_page) {
        return history_page(*parsed->history_page, parsed->page, parsed->publisher);
    }
    using namespace kestrova::core;
    const auto recording = native_path_from_utf16(parsed->recording);
    // Settled before the databases are loaded and the service is asked, so an unusable output path
    // fails early and costs no requests.
    const auto output =
        kestrova::tools::players_output_path(recording, native_path_from_utf16(parsed->players));
    if (!output) {
        tell(kestrova::tools::utf8_for_display(parsed->recording) + " -> " +
             kestrova::tools::utf8_for_display(parsed->players) + ": " + output.error());
        return 1;
    }
    // The steps below use this resolved path and not the one the user typed. When that was a
    // symbolic link, the file behind it is written and read back, and the link stays a link.
    const auto& players = *output;
    // Must come before the export and the tank pass, which need the selected publisher's database.
    core_init_tank_databases();
    kestrova::tools::ProgressOnStderr progress;
    // A default-constructed expected<void> means success, so each way through the try block and
    // its handler has to assign the real result.
    std::expected<void, Failure> exported;
    // Declared outside the try block because the tank pass below reads it again. Without --history
    // it keeps its defaults.
    HistoryOutcome recorded;
    try {
        if (parsed->history) {
            // With --quiet a null pointer takes the place of the progress object, here and in the
            // export without a history.
            exported = export_players_to_history(recording, players, publisher_from_byte(parsed->publisher),
                                                 HistoryTarget{native_path_from_utf16(*parsed->history), {}},
                                                 recorded, parsed->quiet ? nullptr : &progress);
            // An export can succeed and still have something to say about the history, such as a
            // damaged one that was set aside. That is told even with --quiet and leaves the exit
            // code alone.
            if (exported && !recorded.notice.empty()) {
                tell(recorded.notice);
            }
        } else {
            exported = export_players(recording, players, publisher_from_byte(parsed->publisher),
                                      parsed->quiet ? nullptr : &progress);
        }
    } catch (const std::bad_alloc&) {
        // a recording that needs more memory than there is fails like any unreadable one
        exported = std::unexpected(Failure("not enough memory to read the recording"));
    }
    if (!exported) {
        // a failure is told even with --quiet: the exit code alone does not say what to fix
        tell(kestrova::tools::utf8_for_display(parsed->recording) + " -> " +
             kestrova::tools::utf8_for_display(parsed->players) + ": " + exported.error().message);
        return 1;
    }
    if (!parsed->career_only) {
        if (!parsed->quiet) {
            tell("asking for the statistics in each player's tank");
        }
        // Stays empty without --history, which tells the tank pass that there is no history to
        // work with.
        std::optional<std::filesystem::path> history;
        if (parsed->history) {
            history = native_path_from_utf16(*parsed->history);
        }
        // Works on the players file that the export has just written, so it can only run after a
        // successful export. sleep_for_retry is handed in as the way to wait between attempts.
        const auto added =
            add_tank_statistics(players, publisher_from_byte(parsed->publisher), sleep_for_retry, history);
        // A failed pass is no failure of the run, because the file still holds the career
        // statistics. The message is only information, so --quiet drops it, unlike the cause of a
        // failed export.
        if (!added && !parsed->quiet) {
            tell("the players file keeps the career statistics only: " + added.error());
        }
        // The tank figures go into the history only when the pass has added them, the battle has
        // an id there and its stored figures were not kept. An id is present only if --history was
        // given, which is why the history option can be dereferenced here without a test of its
        // own.
        if (added && recorded.battle_id && !recorded.kept) {
            const auto outcome =
                record_tank_figures(native_path_from_utf16(*parsed->history), *recorded.battle_id, players);
            // Trouble with the history is told, but does not fail the run: the players file is
            // already complete.
            if (!outcome.notice.empty()) {
                tell(outcome.notice);
            }
        }
    }
    if (!parsed->quiet) {
        // Built from the file on disk, so the roster shows what was really written, with or
        // without the tank statistics.
        const auto table = kestrova::tools::roster_table_of_file(players);
        if (!table) {
            tell(table.error());
            return 0; // the export itself succeeded
        }
        // Roster and win chance go out as one text. If standard output does not take it, the run
        // returns 1 although the players file is already in place.
        return printed(*table + win_chance_line(players, parsed->history, parsed->publisher));
    }
    return 0;
}

// Whatever else runs out of memory (the roster table, the arguments) ends the run the same way.
int run_within_memory(const std::vector<std::u16string>& args) {
    // The handler inside run covers only the export and can name the recording in its message;
    // this one catches what is thrown before or after it, such as in the tank pass.
    try {
        return run(args);
    } catch (const std::bad_alloc&) {
        tell("not enough memory");
        return 1;
    }
}

} // namespace

#ifdef _WIN32
// Windows hands over UTF-16 already, so the units are copied one by one with no check. A file name
// with an unpaired surrogate therefore gets through unchanged. Counting from 1 leaves out the
// program name, as parse_arguments expects.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.emplace_back(arg.begin(), arg.end());
    }
    return run_within_memory(args);
}
#else
// Elsewhere the arguments are bytes and have to be decoded first. The program name is skipped here
// as well, so both entry points pass on the same kind of list.
int main(int argc, char** argv) {
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) {
        auto arg = kestrova::tools::utf16_from_wtf8(argv[i]);
        if (!arg) {
            tell(arg.error());
            // An argument that cannot be decoded counts as a usage error, so it ends with 2 like
            // the errors of parse_arguments, before any work has begun.
            return 2;
        }
        args.push_back(std::move(*arg));
    }
    return run_within_memory(args);
}
#endif
