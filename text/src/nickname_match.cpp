/*
 * Looks for the author in up to three passes over the whole list, each looser than the one before,
 * so a later exact match beats an earlier one that differs in case: "Bob" among "bob" and "Bob"
 * gives index 1.
 */
#include <functional>

#include <kestrova/text/nickname_match.h>
#include <kestrova/text/unicode_lower.h>

namespace kestrova::text {

// Works byte by byte without decoding, because the bytes of a multi-byte UTF-8 sequence are all
// above the ASCII range.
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
            // A record without a nickname is passed over but still counted, so the index fits the
            // caller's list.
            if (nicknames[i] && same(*nicknames[i])) {
                return i;
            }
        }
        return std::nullopt;
    };
    if (auto exact = first_where([&](std::string_view name) { return name == nick; })) {
        return exact;
    }
    const std::string lowered = to_lower_unicode(nick);
    if (auto folded = first_where([&](std::string_view name) { return to_lower_unicode(name) == lowered; })) {
        return folded;
    }
    const std::string key = nick_key(nick);
    if (key.empty()) {
        return std::nullopt;
    }
    return first_where([&](std::string_view name) { return nick_key(name) == key; });
}

} // namespace kestrova::text
