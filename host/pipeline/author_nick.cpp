/*
 * Extracts the nickname from a recording folder name and finds the record it belongs to. Matching
 * goes from strict to loose, and each pass scans the whole list before the next begins, so an
 * exact match late in the list beats a looser one near its start.
 */
#include "pipeline/author_nick.h"

#include <functional>

#include <kestrova/text/unicode_lower.h>

namespace kestrova {
namespace {

constexpr std::string_view long_prefix = "recording___";
constexpr std::string_view short_prefix = "recording_";

std::optional<std::string> text_between(std::string_view name, std::size_t from, std::size_t end) {
    // Covers a marker that was not found and an empty nickname: in "recording_.wotbreplay" both
    // from and end are 10.
    if (end == std::string_view::npos || end <= from) {
        return std::nullopt;
    }
    return std::string(name.substr(from, end - from));
}

} // namespace

std::optional<std::string> nick_from_recording_folder(std::string_view name) {
    // The long form goes first because its names also start with the short prefix. Without its end
    // marker the short form still applies: "recording___ab.wotbreplay" gives "__ab".
    if (name.starts_with(long_prefix)) {
        // Searching from the right keeps underscores that belong to the nickname:
        // "recording___a___.wotbreplay" gives "a_".
        if (auto nick = text_between(name, long_prefix.size(), name.rfind("__.wotbreplay"))) {
            return nick;
        }
    }
    if (!name.starts_with(short_prefix)) {
        return std::nullopt;
    }
    for (const std::string_view suffix : {std::string_view(".wotbreplay"), std::string_view(".tbreplay")}) {
        if (name.ends_with(suffix)) {
            return text_between(name, short_prefix.size(), name.rfind(suffix));
        }
    }
    return std::nullopt;
}

std::string nick_key(std::string_view nickname) {
    std::string key;
    key.reserve(nickname.size());
    for (const char c : nickname) {
        if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key += c;
        }
    }
    return key;
}

std::optional<std::size_t> find_author_nickname(std::span<const std::optional<std::string_view>> nicknames,
                                                std::string_view nick) {
    const auto first_where =
        [&](const std::function<bool(std::string_view)>& same) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < nicknames.size(); ++i) {
            // Records without a nickname are passed over but still counted, so the result indexes
            // the original list.
            if (nicknames[i] && same(*nicknames[i])) {
                return i;
            }
        }
        return std::nullopt;
    };
    if (auto exact = first_where([&](std::string_view name) { return name == nick; })) {
        return exact;
    }
    const std::string lowered = text::to_lower_unicode(nick);
    if (auto folded =
            first_where([&](std::string_view name) { return text::to_lower_unicode(name) == lowered; })) {
        return folded;
    }
    const std::string key = nick_key(nick);
    if (key.empty()) {
        return std::nullopt;
    }
    return first_where([&](std::string_view name) { return nick_key(name) == key; });
}

} // namespace kestrova
