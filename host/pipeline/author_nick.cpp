/*
 * Cuts the nickname out of a recording folder's name by its known prefix and ending, trying the
 * long form before the short one.
 */
#include "pipeline/author_nick.h"

namespace kestrova {
namespace {

constexpr std::string_view long_prefix = "recording___";
constexpr std::string_view short_prefix = "recording_";

std::optional<std::string> text_between(std::string_view name, std::size_t from, std::size_t end) {
    // A missing ending and an empty nickname both give nothing.
    if (end == std::string_view::npos || end <= from) {
        return std::nullopt;
    }
    return std::string(name.substr(from, end - from));
}

} // namespace

std::optional<std::string> nick_from_recording_folder(std::string_view name) {
    if (name.starts_with(long_prefix)) {
        // A failed long form falls through, as its prefix also starts with the short one:
        // "recording___Bob.wotbreplay" yields "__Bob".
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

} // namespace kestrova
