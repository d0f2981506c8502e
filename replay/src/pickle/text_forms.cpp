/*
 * Turns the argument text of pickle's line-based opcodes into integers, memo indexes, doubles and
 * strings. A parser returns a value only when the whole text fits its form; anything malformed or
 * left over gives nullopt, with no word on where it went wrong. The functions share no state and
 * may be called in any order. Both string decoders walk the line once and hand the digits of hex
 * escapes to the same helper.
 */
#include "pickle/text_forms.h"

#include <charconv>

#include <kestrova/text/utf8.h>

namespace kestrova::replay::pickle {

using text::append_utf8;
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Does not check for overflow: eight digits fill a char32_t exactly, and the callers pass two,
// four or eight.
std::optional<char32_t> parse_hex(std::string_view digits) {
    char32_t value = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<char32_t>(d);
    }
    return value;
}

} // namespace

std::optional<Integer> parse_decimal_integer(std::string_view text) {
    Integer out;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        out.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Past 64 bits the loop goes on only to check that the rest are digits; magnitude then
        // keeps just the leading part that fitted.
        if (out.huge) {
            continue;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // The test is rearranged so that it cannot overflow itself. With magnitude
        // 1844674407370955161, a digit 5 gives exactly UINT64_MAX and is taken, while a 6 makes
        // the number huge.
        if (out.magnitude > (UINT64_MAX - digit) / 10) {
            out.huge = true;
        } else {
            out.magnitude = out.magnitude * 10 + digit;
        }
    }
    // "-0" becomes plain zero, so zero has one form only.
    if (out.magnitude == 0 && !out.huge) {
        out.negative = false;
    }
    return out;
}

std::optional<std::uint64_t> parse_memo_index(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For an unsigned value from_chars accepts no sign or space, and it reports empty and
    // overflowing text through ec; the end check refuses trailing characters, as in "12x".
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parse_float_text(std::string_view text) {
    // from_chars takes no leading '+', which repr() never writes but a hand-written pickle may
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number outside the range of double, such as 1e999, also arrives here as an error rather
    // than as infinity.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> decode_quoted_string(std::string_view line) {
    // The size test comes first: front() and back() need a character, and a single quote mark must
    // not count as both opening and closing.
    if (line.size() < 2 || line.front() != line.back() || (line.front() != '\'' && line.front() != '"')) {
        return std::nullopt;
    }
    std::string_view body = line.substr(1, line.size() - 2);
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i == body.size()) {
            return std::nullopt; // a lone backslash at the end
        }
        char e = body[i];
        switch (e) {
        case '\n':
            // An escaped line break adds nothing to the result.
            break;
        case '\\':
            out.push_back('\\');
            break;
        case '\'':
            out.push_back('\'');
            break;
        case '"':
            out.push_back('"');
            break;
        case 'a':
            out.push_back('\a');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'v':
            out.push_back('\v');
            break;
        case 'x': {
            // i stands on the 'x', which counts too, so three characters must remain for two
            // digits.
            if (body.size() - i < 3) {
                return std::nullopt;
            }
            auto value = parse_hex(body.substr(i + 1, 2));
            if (!value) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(*value));
            i += 2;
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = 0;
                std::size_t k = 0;
                // Takes one to three octal digits, the first of them already in e: \101 gives 65,
                // 'A'.
                for (; k < 3 && i + k < body.size() && body[i + k] >= '0' && body[i + k] <= '7'; ++k) {
                    value = value * 8 + static_cast<unsigned>(body[i + k] - '0');
                }
                // Three digits can exceed a byte: \777 is 511 and is cut to 255.
                out.push_back(static_cast<char>(value & 0xFF));
                // Stops on the last digit, because the loop's own ++i steps past it.
                i += k - 1;
            } else {
                // an unknown escape stays as written, backslash included
                out.push_back('\\');
                out.push_back(e);
            }
        }
    }
    return out;
}

std::optional<std::string> decode_raw_unicode_escape(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        std::size_t digits = 0;
        if (byte == '\\' && i + 1 < line.size()) {
            digits = line[i + 1] == 'u' ? 4 : line[i + 1] == 'U' ? 8 : 0;
        }
        if (digits == 0) {
            // The byte's value is the code point itself, so 0xE9 becomes U+00E9 and takes two
            // bytes in the output. The unsigned char above keeps such bytes from turning negative.
            append_utf8(out, byte);
            continue;
        }
        // Cannot wrap: digits is nonzero only when the character after the backslash exists.
        if (line.size() - i - 2 < digits) {
            return std::nullopt;
        }
        auto cp = parse_hex(line.substr(i + 2, digits));
        // a lone surrogate has no UTF-8 form
        if (!cp || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) {
            return std::nullopt;
        }
        append_utf8(out, *cp);
        i += 1 + digits;
    }
    return out;
}

} // namespace kestrova::replay::pickle
