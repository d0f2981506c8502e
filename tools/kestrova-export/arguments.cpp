/*
 * Turns the words of the command line into one ExportArguments value, or into a one-line message
 * for a usage error. A single pass reads the options and gathers the other words as positional
 * arguments; the checks on combinations run after it, so options may come in any order. The region
 * is checked against the chosen publisher first, then the three modes that replace the export are
 * tried in turn, and what is left must name a recording and a players file. User text quoted in a
 * message first goes through a filter that leaves printable ASCII only.
 */
#include "arguments.h"

#include <kestrova/text/utf16.h>

#include "config/publishers.h"

namespace kestrova::tools {
namespace {

// The lengths are compared first because std::equal is given only the start of arg and would read
// past the end of a shorter one.
bool is_ascii(std::u16string_view arg, std::string_view text) {
    return arg.size() == text.size() &&
           std::equal(text.begin(), text.end(), arg.begin(), [](char a, char16_t b) {
               // The step through unsigned char prevents sign extension: where char is signed,
               // byte 0xE9 would otherwise widen to 0xFFE9 and not to 0x00E9.
               return static_cast<char16_t>(static_cast<unsigned char>(a)) == b;
           });
}

// Works on UTF-16 units, so a character stored as a surrogate pair shows as two question marks. A
// line break becomes one too, which keeps the message on one line.
std::string ascii_or_placeholder(std::u16string_view arg) {
    std::string out;
    for (const char16_t c : arg) {
        out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return out;
}

// "wg or lesta", from the publisher table
std::string publisher_tags() {
    const auto rows = core::publishers();
    std::string tags;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The last separator is " or ", the ones before it are commas: three tags give "a, b or
        // c", two give "a or b".
        tags += i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ";
        tags += rows[i].tag;
    }
    return tags;
}

// The match is exact, including case; null means that no row has this tag.
const core::PublisherInfo* publisher_named(std::u16string_view value) {
    for (const core::PublisherInfo& row : core::publishers()) {
        if (is_ascii(value, row.tag)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

std::expected<ExportArguments, std::string> parse_arguments(const std::vector<std::u16string>& args) {
    ExportArguments parsed;
    std::vector<std::u16string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        // Help ends the parsing at once: words after it are not looked at, while an error in a
        // word before it is still reported. Fields set by earlier options stay set, so the caller
        // has to test help first.
        if (is_ascii(arg, "--help") || is_ascii(arg, "-h")) {
            parsed.help = true;
            return parsed;
        }
        if (is_ascii(arg, "--quiet") || is_ascii(arg, "-q")) {
            parsed.quiet = true;
        } else if (is_ascii(arg, "--career-only")) {
            parsed.career_only = true;
        } else if (is_ascii(arg, "--publisher")) {
            if (i + 1 == args.size()) {
                return std::unexpected("--publisher needs a value: " + publisher_tags());
            }
            // The next word is the value whatever it looks like: "--publisher --quiet" reports
            // '--quiet' as an unknown publisher.
            const std::u16string& value = args[++i];
            const core::PublisherInfo* publisher = publisher_named(value);
            if (publisher == nullptr) {
                return std::unexpected("unknown publisher '" + ascii_or_placeholder(value) + "': use " +
                                       publisher_tags());
            }
            parsed.publisher = static_cast<std::uint8_t>(publisher->publisher);
        } else if (is_ascii(arg, "--history") || is_ascii(arg, "--history-report") ||
                   is_ascii(arg, "--expected-values") || is_ascii(arg, "--history-page")) {
            // One branch serves four options; the chain below picks the field to fill. A repeated
            // option replaces its earlier value.
            if (i + 1 == args.size()) {
                return std::unexpected(ascii_or_placeholder(arg) + " needs a file");
            }
            (is_ascii(arg, "--history")           ? parsed.history
             : is_ascii(arg, "--history-report")  ? parsed.history_report
             : is_ascii(arg, "--expected-values") ? parsed.expected_values
                                                  : parsed.history_page) = args[++i];
        } else if (is_ascii(arg, "--region")) {
            if (i + 1 == args.size()) {
                return std::unexpected("--region needs a value");
            }
            parsed.region = ascii_or_placeholder(args[++i]);
        } else if (is_ascii(arg, "--")) {
            // All words after "--" are taken as they are, so a file name may begin with a dash.
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == u'-') {
            return std::unexpected("unknown option '" + ascii_or_placeholder(arg) + "'");
        } else {
            // A lone "-" and an empty word also end up here, since an option needs at least one
            // character after the dash.
            positional.push_back(arg);
        }
    }
    // This waits until the loop is over because --publisher may come after --region.
    if (parsed.region) {
        // The publisher byte is used as an index, so the rows of the table must stand in the order
        // of the byte values.
        const core::PublisherInfo& publisher = core::publishers()[parsed.publisher];
        std::string codes;
        bool known = false;
        for (const core::ServiceRegion& region : publisher.regions) {
            if (!region.code.empty()) {
                codes += (codes.empty() ? "" : ", ") + std::string(region.code);
                known = known || region.code == *parsed.region;
            }
        }
        if (codes.empty()) {
            return std::unexpected(std::string(publisher.tag) + " has one region: leave out --region");
        }
        if (!known) {
            return std::unexpected("unknown region '" + *parsed.region + "' of " +
                                   std::string(publisher.tag) + ": use " + codes);
        }
        if (!parsed.expected_values && !parsed.history_report) {
            return std::unexpected("--region goes with --expected-values or --history-report");
        }
    }
    if (parsed.expected_values) {
        if (!positional.empty() || parsed.history || parsed.history_report || parsed.history_page) {
            return std::unexpected("--expected-values takes no recording, players file, --history or "
                                   "--history-report");
        }
        return parsed;
    }
    if (parsed.history_page) {
        // --region needs no test of its own here: without --history-report it was refused above,
        // and with it this condition fails.
        if (positional.size() != 1 || parsed.history || parsed.history_report) {
            return std::unexpected("--history-page takes the history FILE and one OUT.html, nothing else");
        }
        parsed.page = std::move(positional[0]);
        return parsed;
    }
    if (parsed.history_report) {
        if (!positional.empty() || parsed.history) {
            return std::unexpected("--history-report takes no recording, players file or --history");
        }
        return parsed;
    }
    // --history is still allowed at this point, because it adds to an export and does not replace
    // it.
    if (positional.size() != 2) {
        return std::unexpected("expected RECORDING and PLAYERS_JSON (see --help)");
    }
    parsed.recording = std::move(positional[0]);
    parsed.players = std::move(positional[1]);
    return parsed;
}

std::expected<std::u16string, std::string> utf16_from_wtf8(std::string_view bytes) {
    auto units = text::utf16_from_wtf8(bytes);
    if (!units) {
        return std::unexpected("an argument is not UTF-8");
    }
    return std::move(*units);
}

// an unpaired surrogate shows as the replacement character
std::string utf8_for_display(std::u16string_view text) {
    return text::utf8_from_utf16_lossy(text);
}

} // namespace kestrova::tools
