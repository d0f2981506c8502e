/*
 * Turns JSON text into a table of tanks in one streaming pass. The library calls the reader's
 * handlers in text order; `state_` tells what may come next, `field_` which value is awaited, and
 * `skip_` how many brackets are open inside an ignored value. A handler that returns false stops
 * the parse, and parse_tank_database then drops the entries read so far. An entry reaches the
 * table only at its closing brace, once both required keys were seen.
 */
#include "tank_db/tank_db_parser.h"

#include <nlohmann/json.hpp>

namespace kestrova::core {

namespace {

using nlohmann::json;

// Leading zeros are accepted, so "7" and "07" name the same id; a sign or a space is refused.
std::optional<std::uint16_t> tank_id_from_key(std::string_view key) {
    if (key.empty()) {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit so that the sum cannot wrap: `id` is at most 65535 before a
        // step and at most 655359 after it. "65536" fails on its last digit; with one check after
        // the loop, a long key could wrap back into range.
        if (id > 0xFFFF) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint16_t>(id);
}

// A SAX handler rather than a DOM: a DOM silently keeps only the last of two "level" keys in one entry,
// and that repetition has to make the file invalid.
class TankDatabaseReader final : public nlohmann::json_sax<json> {
public:
    TankDatabase database;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    // The library reports numbers with a minus sign here, so "-0" still counts as level 0, while
    // -1 passes only where the value is ignored.
    bool number_integer(number_integer_t value) override {
        return value >= 0 ? level_or_scalar(static_cast<std::uint64_t>(value)) : scalar();
    }
    bool number_unsigned(number_unsigned_t value) override { return level_or_scalar(value); }
    // A level written as 5.0 or 5e0 arrives here and is refused, although its value is whole.
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& value) override {
        if (skip_ == 0 && state_ == State::entry_value && field_ == Field::short_name) {
            entry_.short_name = std::move(value);
            state_ = State::entry;
            return true;
        }
        return scalar();
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // The depth is tested first because ignored_value changes the state. For the unknown key
        // in "x": [{}], `skip_` goes 1, 2, 1, 0, and the reader is then ready for the entry's next
        // key.
        if (skip_ > 0 || ignored_value()) {
            ++skip_;
            return true;
        }
        switch (state_) {
        case State::start:
            state_ = State::entries;
            return true;
        case State::entry_start:
            entry_ = TankInfoOwned{};
            // Both flags start afresh with each entry; otherwise the second entry's "level" would
            // look like a repeat of the first one's.
            has_level_ = has_short_ = false;
            state_ = State::entry;
            return true;
        default:
            return false;
        }
    }
    bool end_object() override {
        if (skip_ > 0) {
            return end_skipped();
        }
        if (state_ == State::entry) {
            if (!has_level_ || !has_short_) {
                return false;
            }
            database.insert_or_assign(id_, std::move(entry_));
            state_ = State::entries;
            return true;
        }
        if (state_ == State::entries) {
            state_ = State::done;
            return true;
        }
        return false;
    }
    bool start_array(std::size_t) override {
        if (skip_ > 0 || ignored_value()) {
            ++skip_;
            return true;
        }
        return false;
    }
    bool end_array() override { return skip_ > 0 && end_skipped(); }

    bool key(string_t& key) override {
        // Keys inside an ignored value have no meaning here, so a nested "level" neither sets a
        // flag nor counts as a repeat.
        if (skip_ > 0) {
            return true;
        }
        if (state_ == State::entries) {
            const auto id = tank_id_from_key(key);
            if (!id) {
                return false;
            }
            id_ = *id;
            state_ = State::entry_start;
            return true;
        }
        if (state_ == State::entry) {
            field_ = key == "level" ? Field::level : key == "short" ? Field::short_name : Field::other;
            // For an unknown key the reference binds to `has_short_`, but the test below keeps it
            // from being read or written.
            bool& seen = field_ == Field::level ? has_level_ : has_short_;
            if (field_ != Field::other) {
                if (seen) {
                    return false;
                }
                seen = true;
            }
            state_ = State::entry_value;
            return true;
        }
        return false;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class State { start, entries, entry_start, entry, entry_value, done };
    enum class Field { level, short_name, other };

    // Any value is fine under a key the file format does not know.
    bool ignored_value() {
        // The state returns to `entry` before the contents of an ignored object or array are read;
        // from then on `skip_` alone keeps them out.
        if (state_ == State::entry_value && field_ == Field::other) {
            state_ = State::entry;
            return true;
        }
        return false;
    }
    bool scalar() { return skip_ > 0 || ignored_value(); }
    bool level_or_scalar(std::uint64_t value) {
        if (skip_ == 0 && state_ == State::entry_value && field_ == Field::level) {
            // Tested before the narrowing cast, which would turn 256 into 0.
            if (value > 0xFF) {
                return false;
            }
            entry_.level = static_cast<std::uint8_t>(value);
            state_ = State::entry;
            return true;
        }
        return scalar();
    }
    bool end_skipped() {
        --skip_;
        return true;
    }

    State state_ = State::start;
    Field field_ = Field::other;
    std::size_t skip_ = 0;
    std::uint16_t id_ = 0;
    TankInfoOwned entry_;
    bool has_level_ = false;
    bool has_short_ = false;
};

} // namespace

std::optional<TankDatabase> parse_tank_database(std::string_view text) {
    TankDatabaseReader reader;
    // strict: only white space may follow the object
    if (!json::sax_parse(text, &reader, json::input_format_t::json, true)) {
        return std::nullopt;
    }
    // A member is not moved implicitly on return, so without std::move the whole table would be
    // copied.
    return std::move(reader.database);
}

} // namespace kestrova::core
