// kestrova-export RECORDING PLAYERS_JSON [--publisher wg|lesta] [--quiet]
//
// Drives the core as the host does: load the tank databases, select the publisher's database,
// export. The export itself is called below the C boundary, which drops the failure's message,
// so that a user of the command line learns why it failed. The exit code is the export's result
// (0 or 1); usage errors exit with 2.

#include <string>
#include <vector>

#include <kestrova/core.h>

#include "arguments.h"
#include "entry_points/native_path.h"
#include "export/export_players.h"
#include "roster_table.h"
#include "text_output.h"

namespace {

using kestrova::tools::write_text;

constexpr std::string_view help_text =
    R"(usage: kestrova-export RECORDING PLAYERS_JSON [--publisher wg|lesta] [--quiet]

Reads the battle roster from RECORDING (a live recording such as data.wotreplay, a copy of one,
or a finished .wotbreplay archive), asks the publisher's account service for every player's
statistics and writes the players file PLAYERS_JSON. On success it prints the roster.

  --publisher wg|lesta  whose account service and tank database to use (default: wg)
  --quiet               print no roster and no progress; a failure still prints its
                        cause on standard error
  --help                show this text

Exit code: 0 exported, 1 export failed (the cause is printed on standard error),
2 usage error.

Environment (an unset or empty value uses the compiled-in default):
  KESTROVA_WG_REGION              Wargaming realm: eu, na or asia (default eu)
  KESTROVA_WG_API_HOST_EU         Wargaming account service of each realm,
  KESTROVA_WG_API_HOST_NA           e.g. https://api.wotblitz.eu
  KESTROVA_WG_API_HOST_ASIA
  KESTROVA_LESTA_API_HOST         Lesta account service
  KESTROVA_WG_APPLICATION_IDS     comma-separated Wargaming application ids, used in rotation
  KESTROVA_LESTA_APPLICATION_IDS  comma-separated Lesta application ids, used in rotation
  KESTROVA_TANKS_DB_BASE          address of the folder that holds tanks_wargaming.json and
                                  tanks_lesta.json (used as given)
  LOCALAPPDATA                    the log goes to LOCALAPPDATA/Kestrova/log.txt; without it the
                                  core logs nothing
)";

int run(const std::vector<std::u16string>& args) {
    const auto parsed = kestrova::tools::parse_arguments(args);
    if (!parsed) {
        write_text(stderr, "kestrova-export: " + parsed.error() + "\n");
        return 2;
    }
    if (parsed->help) {
        write_text(stdout, help_text);
        return 0;
    }
    core_init_tank_databases();
    core_set_tank_db_realm(parsed->publisher);
    using namespace kestrova::core;
    const auto recording = native_path_from_utf16(parsed->recording);
    const auto players = native_path_from_utf16(parsed->players);
    const auto exported = export_players(recording, players, publisher_from_byte(parsed->publisher));
    if (!exported) {
        // a failure is told even with --quiet: the exit code alone does not say what to fix
        write_text(stderr, "kestrova-export: " + kestrova::tools::utf8_for_display(parsed->recording) +
                               " -> " + kestrova::tools::utf8_for_display(parsed->players) + ": " +
                               exported.error() + "\n");
        return 1;
    }
    if (!parsed->quiet) {
        const auto table = kestrova::tools::roster_table_of_file(players);
        write_text(table ? stdout : stderr, table ? *table : "kestrova-export: " + table.error() + "\n");
    }
    return 0;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.emplace_back(arg.begin(), arg.end());
    }
    return run(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) {
        auto arg = kestrova::tools::utf16_from_wtf8(argv[i]);
        if (!arg) {
            write_text(stderr, "kestrova-export: " + arg.error() + "\n");
            return 2;
        }
        args.push_back(std::move(*arg));
    }
    return run(args);
}
#endif
