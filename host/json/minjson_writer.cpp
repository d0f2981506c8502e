#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "json/minjson.h"

namespace minjson {

namespace {

// The two-byte escape of `c`, or nothing when `c` is written as it is.
std::string_view escape_of(char c) noexcept {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        // other control bytes and UTF-8 sequences pass through unchanged
        return {};
    }
}

void append_escaped(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        const std::string_view escape = escape_of(c);
        if (escape.empty()) {
            out.push_back(c);
        } else {
            out.push_back(escape[0]);
            out.push_back(escape[1]);
        }
    }
    out.push_back('"');
}

// Fixed notation with `decimals` decimals, as "%.*f" gives it but independent of the C locale.
std::string fixed(double x, int decimals) {
    // the largest double has 309 integer digits
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

// JSON has no spelling for these; "nan" or "inf" in config.json would make the whole file
// unreadable and so lose every setting, so they are written as null.
bool append_non_finite(std::string& out, double x) {
    if (std::isfinite(x)) {
        return false;
    }
    out += "null";
    return true;
}

void append_settings_number(std::string& out, double x) {
    if (!append_non_finite(out, x)) {
        out += fixed(x, 6);
    }
}

void append_tidy_number(std::string& out, double x) {
    if (append_non_finite(out, x)) {
        return;
    }
    const double rounded = std::round(x); // half away from zero
    std::string text;
    if (std::fabs(x - rounded) < 1e-7) {
        text = fixed(rounded, 0);
    } else {
        text = fixed(x, 6);
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    // a value that rounds to zero from below would otherwise read "-0"
    if (text.empty() || text == "-0") {
        text.assign(1, '0');
    }
    out += text;
}

void append_spaces(std::string& out, int count) {
    if (count > 0) {
        out.append(static_cast<std::size_t>(count), ' ');
    }
}

void write_settings(std::string& out, const Value& value, int level) {
    switch (value.type()) {
    case Value::Type::null:
        out += "null";
        break;
    case Value::Type::boolean:
        out += value.as_bool() ? "true" : "false";
        break;
    case Value::Type::number:
        append_settings_number(out, value.as_number());
        break;
    case Value::Type::string:
        append_escaped(out, value.as_string());
        break;
    case Value::Type::object: {
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.as_object()) {
            if (!first) {
                out += ",\n";
            }
            first = false;
            append_spaces(out, level + 2);
            append_escaped(out, key);
            out += ": ";
            write_settings(out, member, level + 2);
        }
        out += '\n';
        append_spaces(out, level);
        out += '}';
        break;
    }
    case Value::Type::array: {
        out += '[';
        bool first = true;
        for (const Value& element : value.as_array()) {
            if (!first) {
                out += ',';
            }
            first = false;
            write_settings(out, element, level);
        }
        out += ']';
        break;
    }
    }
}

void write_tidy(std::string& out, const Value& value, int level) {
    switch (value.type()) {
    case Value::Type::number:
        append_tidy_number(out, value.as_number());
        break;
    case Value::Type::object: {
        out += "{\n";
        const auto& members = value.as_object();
        std::size_t remaining = members.size();
        for (const auto& [key, member] : members) {
            append_spaces(out, level + 2);
            append_escaped(out, key);
            out += ": ";
            write_tidy(out, member, level + 2);
            if (--remaining != 0) {
                out += ',';
            }
            out += '\n';
        }
        append_spaces(out, level);
        out += '}';
        break;
    }
    case Value::Type::array: {
        out += "[\n";
        const auto& elements = value.as_array();
        std::size_t remaining = elements.size();
        for (const Value& element : elements) {
            append_spaces(out, level + 2);
            write_tidy(out, element, level + 2);
            if (--remaining != 0) {
                out += ',';
            }
            out += '\n';
        }
        append_spaces(out, level);
        out += ']';
        break;
    }
    default:
        // null, booleans and strings are the same in both styles
        write_settings(out, value, level);
        break;
    }
}

} // namespace

std::string format_json(const Value& value, int level) {
    std::string out;
    write_settings(out, value, level);
    return out;
}

std::string format_json_tidy(const Value& value, int level) {
    std::string out;
    write_tidy(out, value, level);
    return out;
}

} // namespace minjson
