#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::tools {

struct ExportArguments {
    std::u16string recording;
    std::u16string players;
    std::uint8_t publisher = 0; // the publisher byte of core.h: 0 Wargaming
    bool quiet = false;
    bool career_only = false; // no tank statistics pass
    bool help = false;
    std::optional<std::u16string> history;         // --history FILE: record the battle there
    std::optional<std::u16string> history_report;  // --history-report FILE: report on it, export nothing
    std::optional<std::u16string> expected_values; // --expected-values FILE: print them as CSV
    std::optional<std::string> region; // --region CODE: the publisher's region of the expected values
    std::optional<std::u16string> history_page; // --history-page FILE OUT.html: the page, no export
    std::u16string page;                        // OUT.html
};

// Parses the command line (without the program name), given as UTF-16 strings. The error is the
// one-line message for a usage error.
std::expected<ExportArguments, std::string> parse_arguments(const std::vector<std::u16string>& args);

// UTF-16 of a Unix argument: UTF-8, where a three-byte encoded surrogate (WTF-8) stands for itself.
std::expected<std::u16string, std::string> utf16_from_wtf8(std::string_view bytes);

// UTF-8 of an argument for messages; an unpaired surrogate shows as U+FFFD.
std::string utf8_for_display(std::u16string_view text);

} // namespace kestrova::tools
