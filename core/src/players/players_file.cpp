#include "players/players_file.h"

#include <optional>

#include "text/json_text.h"
#include "text/whole_file.h"

namespace kestrova::core {
namespace {

// Writes the members of one record; each member knows whether it is written and how.
class ObjectWriter {
public:
    // The writer keeps a reference, so the string must outlive it. Use a new writer for each
    // object, since first_ is never set back.
    explicit ObjectWriter(std::string& out) : out_(out) {}

    void integer(std::string_view key, std::uint64_t value) {
        begin(key);
        out_ += std::to_string(value);
    }
    template <typename T>
    void optional_integer(std::string_view key, const std::optional<T>& value,
                          bool null_when_absent = false) {
        if (value) {
            integer(key, *value);
        } else if (null_when_absent) {
            null(key);
        }
    }
    void optional_float(std::string_view key, const std::optional<float>& value, bool null_when_absent) {
        if (value) {
            begin(key);
            append_json_float(out_, *value);
        } else if (null_when_absent) {
            null(key);
        }
    }
    void optional_string(std::string_view key, const std::optional<std::string>& value) {
        if (value) {
            begin(key);
            append_json_string(out_, *value);
        }
    }
    void optional_bool(std::string_view key, const std::optional<bool>& value) {
        if (value) {
            begin(key);
            out_ += *value ? "true" : "false";
        }
    }
    template <typename T, typename AppendElement>
    void optional_array(std::string_view key, const std::optional<std::vector<T>>& values,
                        AppendElement append) {
        if (!values) {
            return;
        }
        // The key goes out before the emptiness test, so an empty list is written as [] while an
        // absent one leaves no trace. A reader can therefore tell the two apart.
        begin(key);
        if (values->empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        // The separator is written before each element and gains its comma after the first, so ids
        // 11 and 12 come out on two lines with a comma after 11 and none after 12.
        const char* separator = "\n      ";
        for (const T& element : *values) {
            out_ += separator;
            separator = ",\n      ";
            append(element);
        }
        out_ += "\n    ]";
    }

private:
    // Every member has to start here. The comma that ends the previous member is written only when
    // another one follows, so leaving out optional members cannot produce a stray comma.
    void begin(std::string_view key) {
        out_ += first_ ? "\n    " : ",\n    ";
        first_ = false;
        append_json_string(out_, key);
        out_ += ": ";
    }
    void null(std::string_view key) {
        begin(key);
        out_ += "null";
    }

    std::string& out_;
    bool first_ = true;
};

void append_record(std::string& out, const PlayerRecord& record) {
    out += "  {";
    ObjectWriter object(out);
    object.integer("account_id", record.account_id);
    object.optional_string("nickname", record.nickname);
    object.optional_integer("team_number", record.team_number);
    object.optional_integer("battles", record.battles);
    object.optional_float("win_rate", record.win_rate, false);
    object.optional_float("avg_damage", record.avg_damage, true);
    // left out when absent, as in a career file written before the tank pass
    object.optional_integer("tank_battles", record.tank_battles);
    object.optional_float("tank_win_rate", record.tank_win_rate, false);
    object.optional_float("tank_avg_damage", record.tank_avg_damage, false);
    object.optional_integer("rating", record.rating);
    object.optional_integer("tank_rating", record.tank_rating);
    object.optional_bool("is_author", record.is_author);
    object.optional_string("clan_tag", record.clan_tag);
    object.optional_integer("tank_id", record.tank_id, true);
    object.optional_integer("tank_level", record.tank_level);
    object.optional_string("tank_short", record.tank_short);
    object.optional_integer("gunmarks", record.gunmarks);
    object.optional_integer("platoon_id", record.platoon_id);
    object.optional_array("platoon_mate_ids", record.platoon_mate_ids,
                          [&out](std::uint32_t id) { out += std::to_string(id); });
    object.optional_array("boosters", record.boosters,
                          [&out](const std::string& name) { append_json_string(out, name); });
    object.optional_integer("met_before", record.met_before);
    out += "\n  }";
}

} // namespace

std::string format_players_file(std::span<const PlayerRecord> records) {
    // Handled apart because the code below would put a line break between the brackets.
    if (records.empty()) {
        return "[]\n";
    }
    std::string out = "[";
    const char* separator = "\n";
    for (const PlayerRecord& record : records) {
        out += separator;
        separator = ",\n";
        append_record(out, record);
    }
    out += "\n]\n";
    return out;
}

std::expected<void, std::string> write_players_file(const std::filesystem::path& path,
                                                    std::span<const PlayerRecord> records) {
    // Written beside its final name and renamed over it, so that the overlay's watcher, which re-reads
    // the file every 150 ms, never sees half of it, and a failed write leaves the old file as it was.
    return write_file_whole(path, format_players_file(records), "players file");
}

} // namespace kestrova::core
