#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "json/minjson.h"

namespace minjson {

namespace {

bool is_whitespace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// A single forward pass; every failure unwinds by returning false and the partial tree is dropped
// by the caller.
class Reader {
public:
    // The text is not copied, so it must outlive the reader.
    explicit Reader(std::string_view text) noexcept : text_(text) {}

    // depth is the number of arrays and objects around this value, 0 for the outermost one. The
    // other read methods rely on the test here that at least one byte is left.
    bool read_value(Value& out, std::size_t depth) {
        skip_whitespace();
        if (at_end()) {
            return false;
        }
        switch (text_[pos_]) {
        case '"': {
            std::string s;
            if (!read_string(s)) {
                return false;
            }
            out = Value(std::move(s));
            return true;
        }
        case '[':
            // An outermost array arrives with depth 0 and reads its elements with depth 1.
            // Containers at depths 0 to 511 are accepted, so 512 may be nested and the 513th
            // fails, while a plain value inside the 512th is still read.
            return depth < max_parse_depth && read_array(out, depth + 1);
        case '{':
            return depth < max_parse_depth && read_object(out, depth + 1);
        case 't':
        case 'f':
            return read_boolean(out);
        case 'n':
            // The byte after the word is not looked at: "nullx" alone reads as null with the rest
            // ignored, but inside an array the x fails the search for a comma or bracket.
            if (!consume_word("null")) {
                return false;
            }
            out = Value();
            return true;
        default:
            // Any other byte lands here, including a stray ']' or ','; read_number rejects it
            // because it finds no digit.
            return read_number(out);
        }
    }

private:
    [[nodiscard]] bool at_end() const noexcept { return pos_ >= text_.size(); }

    void skip_whitespace() noexcept {
        while (!at_end() && is_whitespace(text_[pos_])) {
            ++pos_;
        }
    }

    // Skips whitespace, then consumes `c` when it is next.
    bool consume(char c) noexcept {
        skip_whitespace();
        if (!at_end() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool consume_word(std::string_view word) noexcept {
        // pos_ never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (text_.size() - pos_ >= word.size() && text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return true;
        }
        return false;
    }

    bool read_string(std::string& out) {
        ++pos_; // opening quote
        while (!at_end()) {
            // the text up to the next quote or escape goes in as one piece
            const std::size_t special = text_.find_first_of("\"\\", pos_);
            const std::size_t stop = special == std::string_view::npos ? text_.size() : special;
            out.append(text_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (at_end()) {
                return false;
            }
            if (text_[pos_++] == '"') {
                return true;
            }
            if (at_end()) {
                return false;
            }
            const char escaped = text_[pos_++];
            switch (escaped) {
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
            default:
                // '"', '/' and '\' stand for themselves, and so does any unknown escape
                out.push_back(escaped);
                break;
            }
        }
        return false;
    }

    // Expects pos_ at the opening bracket; depth is already that of the elements.
    bool read_array(Value& out, std::size_t depth) {
        ++pos_;
        Value::Array elements;
        // The empty array is recognised only here, before the first element. In "[1,]" the comma
        // leads back to read_value, which fails on the bracket, so a trailing comma is an error.
        if (consume(']')) {
            out = Value(std::move(elements));
            return true;
        }
        for (;;) {
            Value element;
            if (!read_value(element, depth)) {
                return false;
            }
            elements.push_back(std::move(element));
            if (consume(',')) {
                continue;
            }
            if (consume(']')) {
                out = Value(std::move(elements));
                return true;
            }
            return false;
        }
    }

// GCC 12 at -O3 reports a false -Wfree-nonheap-object for destroying the moved-from Value below.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
    bool read_object(Value& out, std::size_t depth) {
        ++pos_;
        Value::Object members;
        if (consume('}')) {
            out = Value(std::move(members));
            return true;
        }
        for (;;) {
            skip_whitespace();
            std::string key;
            // The order matters: read_string skips its first byte unchecked, so the quote must be
            // tested before it, and the colon is looked for only once the key is complete. A
            // trailing comma fails here, since '}' is not a quote.
            if (at_end() || text_[pos_] != '"' || !read_string(key) || !consume(':')) {
                return false;
            }
            Value member;
            if (!read_value(member, depth)) {
                return false;
            }
            // the first of repeated keys wins
            members.try_emplace(std::move(key), std::move(member));
            if (consume(',')) {
                continue;
            }
            if (consume('}')) {
                out = Value(std::move(members));
                return true;
            }
            return false;
        }
    }

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    bool read_boolean(Value& out) noexcept {
        if (consume_word("true")) {
            out = Value(true);
            return true;
        }
        if (consume_word("false")) {
            out = Value(false);
            return true;
        }
        return false;
    }

    // sign? digits* ('.' digits*)? with at least one digit; no exponent.
    bool read_number(Value& out) noexcept {
        const std::size_t start = pos_;
        bool negative = false;
        if (text_[pos_] == '-' || text_[pos_] == '+') {
            negative = text_[pos_] == '-';
            ++pos_;
        }
        // The digits start after the sign, so for "-.5" the conversion sees ".5" and the result is
        // negated to -0.5.
        const std::size_t digits_start = pos_;
        std::size_t digits = 0;
        while (!at_end() && is_digit(text_[pos_])) {
            ++pos_;
            ++digits;
        }
        // Digits on both sides of the point share one count, so "5." and ".5" are numbers but "."
        // is not. In "1e5" the scan stops at the e and reads 1.
        if (!at_end() && text_[pos_] == '.') {
            ++pos_;
            while (!at_end() && is_digit(text_[pos_])) {
                ++pos_;
                ++digits;
            }
        }
        if (digits == 0) {
            pos_ = start;
            return false;
        }
        // from_chars takes no plus sign, so the sign is applied afterwards
        const char* first = text_.data() + digits_start;
        const char* last = text_.data() + pos_;
        double magnitude = 0.0;
        const auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::fixed);
        // A number too large for a double, such as 1 followed by 400 zeros, fails the parse
        // instead of becoming infinity.
        if (error != std::errc() || end != last || !std::isfinite(magnitude)) {
            return false;
        }
        out = Value(negative ? -magnitude : magnitude);
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

// The pointer refers to the member inside this value, so it must not be used after that member is
// removed or the value is replaced or destroyed.
const Value* Value::find(std::string_view key) const {
    if (!is_object()) {
        return nullptr;
    }
    const Object& members = as_object();
    // heterogeneous lookup on unordered_map needs a transparent hash; the keys are short
    const auto it = members.find(std::string(key));
    return it == members.end() ? nullptr : &it->second;
}

std::optional<Value> parse_json(std::string_view text) {
    try {
        Value value;
        Reader reader(text);
        if (!reader.read_value(value, 0)) {
            return std::nullopt;
        }
        // Running out of memory while building the tree is reported like unreadable text, so the
        // caller has one failure to handle.
        return value;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace minjson
