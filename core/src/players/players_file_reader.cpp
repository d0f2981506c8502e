#include "players/players_file_reader.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "text/path_text.h"

namespace kestrova::core {
namespace {

using nlohmann::json;

// Reads the members of one record; the first one that does not fit is remembered.
class ObjectReader {
public:
    // Only a reference is kept, so the JSON object must outlive the reader.
    explicit ObjectReader(const json& object) : object_(object) {}

    template <typename T>
    void integer(const char* key, std::optional<T>& out) {
        const json* value = find(key);
        if (value == nullptr) {
            return;
        }
        // The type of the field sets the upper limit: for an 8-bit field 255 passes and 256 is
        // refused. Negative numbers and anything written with a fraction, even 5.0, are not
        // unsigned integers to the parser and are refused too.
        if (!value->is_number_unsigned() || value->get<std::uint64_t>() > std::numeric_limits<T>::max()) {
            refuse(key);
            return;
        }
        out = static_cast<T>(value->get<std::uint64_t>());
    }
    void number(const char* key, std::optional<float>& out) {
        if (const json* value = find(key)) {
            // Whole numbers count as well, so 50 and 50.0 load alike.
            if (value->is_number()) {
                out = static_cast<float>(value->get<double>());
            } else {
                refuse(key);
            }
        }
    }
    void text(const char* key, std::optional<std::string>& out) {
        if (const json* value = find(key)) {
            if (value->is_string()) {
                out = value->get<std::string>();
            } else {
                refuse(key);
            }
        }
    }
    void boolean(const char* key, std::optional<bool>& out) {
        if (const json* value = find(key)) {
            if (value->is_boolean()) {
                out = value->get<bool>();
            } else {
                refuse(key);
            }
        }
    }
    template <typename T, typename Read>
    void list(const char* key, std::optional<std::vector<T>>& out, Read read) {
        const json* value = find(key);
        if (value == nullptr) {
            return;
        }
        if (!value->is_array()) {
            refuse(key);
            return;
        }
        // Items are gathered aside and handed over only when each has been accepted, so a bad item
        // leaves the field unset, not half filled. An empty array becomes an empty list, which is
        // not the same as absent.
        std::vector<T> items;
        for (const json& item : *value) {
            std::optional<T> read_item = read(item);
            if (!read_item) {
                refuse(key);
                return;
            }
            items.push_back(std::move(*read_item));
        }
        out = std::move(items);
    }

    [[nodiscard]] const std::string& refused() const noexcept { return refused_; }

private:
    // null stands for absent, as the writer puts it for "avg_damage" and "tank_id"
    const json* find(const char* key) const {
        // The pointer leads into the object being read and is not a copy. A null result is no
        // error: the callers leave their field unset.
        const auto it = object_.find(key);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }
    void refuse(const char* key) {
        // Later misfits do not replace the first. An empty string means nothing was refused, which
        // is what record_of tests.
        if (refused_.empty()) {
            refused_ = key;
        }
    }

    const json& object_;
    std::string refused_;
};

std::optional<std::uint32_t> account_id_item(const json& item) {
    // Follows the same rule as ObjectReader::integer: 4294967295 is accepted, and one more makes
    // the list refused.
    if (item.is_number_unsigned() && item.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(item.get<std::uint64_t>());
    }
    return std::nullopt;
}

std::optional<std::string> string_item(const json& item) {
    return item.is_string() ? std::optional(item.get<std::string>()) : std::nullopt;
}

std::expected<PlayerRecord, std::string> record_of(const json& object, std::size_t index) {
    const auto where = [index](const std::string& what) {
        return std::unexpected("record " + std::to_string(index + 1) + ": " + what);
    };
    if (!object.is_object()) {
        return where("not an object");
    }
    PlayerRecord record;
    ObjectReader read(object);
    std::optional<std::uint32_t> account_id;
    read.integer("account_id", account_id);
    if (!account_id && read.refused().empty()) {
        return where("no \"account_id\"");
    }
    record.account_id = account_id.value_or(0);
    read.text("nickname", record.nickname);
    read.integer("team_number", record.team_number);
    read.integer("battles", record.battles);
    read.number("win_rate", record.win_rate);
    read.number("avg_damage", record.avg_damage);
    read.integer("tank_battles", record.tank_battles);
    read.number("tank_win_rate", record.tank_win_rate);
    read.number("tank_avg_damage", record.tank_avg_damage);
    read.integer("rating", record.rating);
    read.integer("tank_rating", record.tank_rating);
    read.boolean("is_author", record.is_author);
    read.text("clan_tag", record.clan_tag);
    read.integer("tank_id", record.tank_id);
    read.integer("tank_level", record.tank_level);
    read.text("tank_short", record.tank_short);
    read.integer("gunmarks", record.gunmarks);
    read.integer("platoon_id", record.platoon_id);
    read.list("platoon_mate_ids", record.platoon_mate_ids, account_id_item);
    read.list("boosters", record.boosters, string_item);
    read.integer("met_before", record.met_before);
    if (!read.refused().empty()) {
        return where("\"" + read.refused() + "\" has a value of another type");
    }
    return record;
}

} // namespace

std::expected<std::vector<PlayerRecord>, std::string> parse_players_file(std::string_view text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        return std::unexpected(std::string("not a JSON array"));
    }
    std::vector<PlayerRecord> records;
    records.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i) {
        auto record = record_of(document[i], i);
        if (!record) {
            // No partial list is returned, since rewriting the file from one would lose the
            // remaining players.
            return std::unexpected(std::move(record.error()));
        }
        records.push_back(std::move(*record));
    }
    return records;
}

std::expected<std::vector<PlayerRecord>, std::string> read_players_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::unexpected("cannot read the players file " + quoted_path(path));
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        return std::unexpected("cannot read the players file " + quoted_path(path));
    }
    auto records = parse_players_file(text);
    if (!records) {
        // A full message ends, for example, in: record 3: "battles" has a value of another type.
        return std::unexpected("the players file " + quoted_path(path) +
                               " is not one the core can add to: " + records.error());
    }
    return records;
}

} // namespace kestrova::core
