/*
 * Reads the JSON answers of the account services and writes their figures into player records.
 * Career answers go through parse_statistics_body, whose streaming reader keeps only the wanted
 * accounts, and then apply_statistics_document. Tank answers are parsed as a whole:
 * parse_garage_body lists the account's tanks, tank_answer_of recasts one of them in the form of a
 * career answer, and apply_tank_statistics stores it. Both paths check the nesting first, give
 * nothing for a body that is not JSON, and compute their rates in figures_of.
 */
#include "stats/stats_response.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "stats/garage.h"

namespace kestrova::core {

namespace {

using nlohmann::json;

constexpr std::string_view press_account_error = "Press Acc/Error";

// Counts the brackets open outside strings in one pass, so that a deep document is turned away
// before a parser sees it. Whether brackets match is left to the parser: with a limit of 2, "[[]]"
// passes and "[[[" fails at its third bracket.
bool nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            // The character after a backslash is passed over whatever it is, so an escaped quote
            // does not end the string, and an escaped backslash does not escape the quote behind
            // it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// The decimal form of an account id exactly as the export writes it, or nothing.
std::optional<std::uint32_t> account_id_of(std::string_view key) {
    // A 32-bit id has at most ten digits. A leading zero is refused so that each id has just one
    // key: "7" and "0" are read, "07" is not.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t id = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits fit easily in 64 bits, so one range check at the end is enough: "4294967295"
    // passes and "4294967296" gives nothing.
    return id <= UINT32_MAX ? std::optional(static_cast<std::uint32_t>(id)) : std::nullopt;
}

// Streams the answer and keeps what StatisticsAnswer describes. Each open container is a frame that
// knows what it is; a value is handled by the frame it stands in and the key it stands under.
class AnswerReader final : public nlohmann::json_sax<json> {
public:
    // The ids are copied and sorted because wanted_account finds them by binary search; the caller
    // may pass them in any order.
    explicit AnswerReader(std::span<const std::uint32_t> wanted) : wanted_(wanted.begin(), wanted.end()) {
        std::ranges::sort(wanted_);
    }

    StatisticsAnswer answer;

    bool null() override { return scalar(Scalar::null_value); }
    bool boolean(bool) override { return scalar(Scalar::other); }
    bool number_integer(number_integer_t value) override {
        return value >= 0 ? count(static_cast<std::uint64_t>(value)) : scalar(Scalar::other);
    }
    bool number_unsigned(number_unsigned_t value) override { return count(value); }
    bool number_float(number_float_t, const string_t&) override { return scalar(Scalar::other); }
    bool binary(binary_t&) override { return scalar(Scalar::other); }
    bool string(string_t& value) override {
        // text_ is set just for the length of this call, which is how scalar tells a string from
        // other values. scalar copies what it keeps, so no pointer to the parser's string outlives
        // the call.
        text_ = &value;
        const bool ok = scalar(Scalar::string);
        text_ = nullptr;
        return ok;
    }
    bool key(string_t& key) override {
        frames_.back().key = std::move(key);
        return true;
    }
    bool start_object(std::size_t) override {
        // container judges the new object by the parent frame and its key, so it has to run before
        // the push. Frames of arrays are skipped, which is why nothing inside an array is kept.
        frames_.push_back({container(true), {}});
        return true;
    }
    bool start_array(std::size_t) override {
        frames_.push_back({container(false), {}});
        return true;
    }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // The places in the answer that matter: top is the outermost object, account an entry of data
    // that was asked about. Everything else is skipped, as is whatever a skipped container holds,
    // so a "battles" in some other object is not taken for a career count.
    enum class Frame { skipped, top, error, data, account, statistics, all };
    enum class Scalar { null_value, string, other };
    struct Open {
        Frame frame;
        std::string key;
    };

    using Text = StatisticsAnswer::Text;

    Text text() const { return Text{text_ != nullptr ? std::optional(*text_) : std::nullopt}; }
    const std::string& key() const { return frames_.back().key; }
    Frame here() const { return frames_.empty() ? Frame::skipped : frames_.back().frame; }

    // The account that the current value of the data object belongs to, when it was asked about.
    StatisticsAnswer::Account* wanted_account() {
        const auto id = account_id_of(key());
        if (!id || !std::ranges::binary_search(wanted_, *id)) {
            return nullptr;
        }
        // An id may occur twice in data, so the entry is reset and keeps no nickname or counts of
        // the earlier value. The pointer stays valid while accounts are added, since an
        // unordered_map does not move its elements when it grows.
        account_ = &answer.accounts[*id];
        *account_ = {};
        return account_;
    }

    // A value that is not a container, in the frame it stands in.
    bool scalar(Scalar kind) {
        switch (here()) {
        case Frame::top:
            if (key() == "status") {
                answer.status = text();
            } else if (key() == "error") {
                answer.error_code.reset();
                answer.error_message.reset();
            } else if (key() == "data") {
                answer.has_data = false;
                answer.accounts.clear();
            }
            break;
        case Frame::error:
            if (key() == "code") {
                answer.error_code = text();
            } else if (key() == "message") {
                answer.error_message = text();
            }
            break;
        case Frame::data:
            if (auto* account = wanted_account()) {
                account->kind = kind == Scalar::null_value ? StatisticsAnswer::Account::Kind::null_value
                                                           : StatisticsAnswer::Account::Kind::other;
            }
            break;
        case Frame::account:
            if (key() == "nickname") {
                account_->nickname = text_ != nullptr ? std::optional(*text_) : std::nullopt;
            } else if (key() == "statistics") {
                account_->all.reset();
            }
            break;
        case Frame::statistics:
            if (key() == "all") {
                account_->all.reset();
            }
            break;
        case Frame::all:
            // A value that is no count overwrites an earlier one of the same key: "battles": 5
            // followed by "battles": "x" leaves 0.
            set_count(0);
            break;
        case Frame::skipped:
            break;
        }
        return true;
    }

    // Only non-negative JSON integers count: a float such as 12.0, a string or a negative number gives 0.
    bool count(std::uint64_t value) {
        if (here() == Frame::all) {
            set_count(value);
            return true;
        }
        // Outside the all frame a number is just a value that is not a string: "status": 1 gives a
        // status without text.
        return scalar(Scalar::other);
    }
    void set_count(std::uint64_t value) {
        // The optional is filled whenever this runs: container sets it before it returns the all
        // frame, and the resets happen only in the frames around that one.
        auto& counts = *account_->all;
        if (key() == "battles") {
            counts.battles = value;
        } else if (key() == "wins") {
            counts.wins = value;
        } else if (key() == "damage_dealt") {
            counts.damage_dealt = value;
        } else if (key() == "losses") {
            counts.losses = value;
        }
    }

    // What a new container is, from where it stands; a value that replaces an earlier one of the same
    // key clears what that one left.
    Frame container(bool object) {
        if (frames_.empty()) {
            return object ? Frame::top : Frame::skipped;
        }
        const Frame parent = here();
        if (!object) {
            // An array acts on its key like any other unusable value, so "data": [] clears
            // has_data and the accounts. Only that effect is wanted, as scalar returns true in
            // every case.
            static_cast<void>(scalar(Scalar::other));
            return Frame::skipped;
        }
        switch (parent) {
        case Frame::top:
            if (key() == "error") {
                answer.error_code.reset();
                answer.error_message.reset();
                return Frame::error;
            }
            if (key() == "data") {
                answer.has_data = true;
                answer.accounts.clear();
                return Frame::data;
            }
            if (key() == "status") {
                answer.status = Text{};
            }
            return Frame::skipped;
        case Frame::error:
            if (key() == "code" || key() == "message") {
                static_cast<void>(scalar(Scalar::other));
            }
            return Frame::skipped;
        case Frame::data:
            if (auto* account = wanted_account()) {
                account->kind = StatisticsAnswer::Account::Kind::object;
                return Frame::account;
            }
            return Frame::skipped;
        case Frame::account:
            if (key() == "statistics") {
                account_->all.reset();
                return Frame::statistics;
            }
            if (key() == "nickname") {
                account_->nickname.reset();
            }
            return Frame::skipped;
        case Frame::statistics:
            if (key() == "all") {
                // Fresh counts leave a key that the object lacks at 0. An empty all object thus
                // still differs from a missing one, which leaves the optional empty.
                account_->all = StatisticsAnswer::Counts{};
                return Frame::all;
            }
            return Frame::skipped;
        case Frame::all:
            set_count(0);
            return Frame::skipped;
        case Frame::skipped:
            return Frame::skipped;
        }
        return Frame::skipped;
    }

    bool end() {
        const Frame closed = here();
        frames_.pop_back();
        if (closed == Frame::account) {
            account_ = nullptr;
        }
        return true;
    }

    std::vector<std::uint32_t> wanted_;
    // The open containers from the outermost to the innermost; empty until the first one opens, so
    // a document that is a lone value is treated as skipped.
    std::vector<Open> frames_;
    StatisticsAnswer::Account* account_ = nullptr; // the account whose object is open
    const std::string* text_ = nullptr;            // the string value being handled
};

struct Figures {
    std::uint32_t battles = 0;
    std::optional<float> win_rate;
    std::optional<float> avg_damage;
};

// For 200 battles, 110 wins and 300000 damage the share is about 0.55, the win rate about 55 and
// the average damage 1500.
Figures figures_of(const StatisticsAnswer::Counts& all) {
    Figures figures{static_cast<std::uint32_t>(all.battles), {}, {}}; // modulo 2^32
    // The test uses the count already cut to 32 bits, because that is the divisor below:
    // 4294967296 battles become 0 and give no rates.
    if (figures.battles == 0) {
        return figures;
    }
    const auto wins = static_cast<float>(static_cast<std::uint32_t>(all.wins));
    const auto damage = static_cast<float>(all.damage_dealt);
    const auto b = static_cast<float>(figures.battles);
    const float share = wins / b; // divide first, then scale: the order fixes the float result
    figures.win_rate = share * 100.0f;
    figures.avg_damage = damage / b;
    return figures;
}

void apply_account(const StatisticsAnswer::Counts& all, PlayerRecord& record) {
    const Figures figures = figures_of(all);
    record.battles = figures.battles;
    record.win_rate = figures.win_rate;
    record.avg_damage = figures.avg_damage;
}

// Keeps a missing member, which gives nothing, apart from one of another type, which gives a text
// without a string; AnswerReader draws the same line.
std::optional<StatisticsAnswer::Text> text_member(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    return StatisticsAnswer::Text{it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt};
}

// A tank's counts when each is a whole number that fits the players file and the wins are not more
// than the battles; a key left out counts as 0, as in the career figures.
std::optional<StatisticsAnswer::Counts> tank_counts_of(const json& all) {
    StatisticsAnswer::Counts counts;
    for (const auto& [key, count] : {std::pair{"battles", &counts.battles}, std::pair{"wins", &counts.wins},
                                     std::pair{"damage_dealt", &counts.damage_dealt}}) {
        const auto it = all.find(key);
        if (it == all.end()) {
            continue;
        }
        // The parser stores whole numbers without a minus sign as unsigned, so -1, 1.5 and "3"
        // each void the tank's counts, whereas a career answer would take them as 0.
        if (!it->is_number_unsigned()) {
            return std::nullopt;
        }
        *count = it->get<std::uint64_t>();
    }
    // 10 battles with 11 wins give nothing, and so do 5 wins without a "battles" key, since the
    // battles then stand at 0.
    if (counts.battles > std::numeric_limits<std::uint32_t>::max() || counts.wins > counts.battles) {
        return std::nullopt;
    }
    return counts;
}

// All six counts, each present and within 32 bits, and no more wins than battles.
std::optional<TankTotals> tank_totals_of(const json& all) {
    TankTotals totals;
    for (const auto& [key, count] :
         {std::pair{"battles", &totals.battles}, std::pair{"wins", &totals.wins},
          std::pair{"damage_dealt", &totals.damage_dealt}, std::pair{"frags", &totals.frags},
          std::pair{"spotted", &totals.spotted}, std::pair{"dropped_capture_points", &totals.defence}}) {
        const auto it = all.find(key);
        // Stricter than tank_counts_of, where a missing key counts as 0: here it voids the whole
        // set, so a tank can have shown without totals.
        if (it == all.end() || !it->is_number_unsigned() ||
            it->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
        *count = static_cast<std::uint32_t>(it->get<std::uint64_t>());
    }
    if (totals.wins > totals.battles) {
        return std::nullopt;
    }
    return totals;
}

// Entries that are not objects or have no usable tank_id are left out, and the rest keep their
// order. A tank without figures stays in the list, so that tank_answer_of can tell it from one
// never played.
std::vector<GarageTank> garage_of(const json& list) {
    std::vector<GarageTank> tanks;
    tanks.reserve(list.size());
    for (const json& entry : list) {
        if (!entry.is_object()) {
            continue;
        }
        const auto id = entry.find("tank_id");
        if (id == entry.end() || !id->is_number_unsigned()) {
            continue;
        }
        GarageTank tank;
        tank.tank_id = id->get<std::uint64_t>();
        if (const auto all = entry.find("all"); all != entry.end() && all->is_object()) {
            tank.has_all = true;
            tank.shown = tank_counts_of(*all);
            tank.totals = tank_totals_of(*all);
        }
        tanks.push_back(std::move(tank));
    }
    return tanks;
}

} // namespace

std::optional<StatisticsAnswer> parse_statistics_body(std::string_view body,
                                                      std::span<const std::uint32_t> wanted_ids) {
    if (!nesting_within(body, max_statistics_nesting)) {
        return std::nullopt;
    }
    AnswerReader reader(wanted_ids);
    // sax_parse also fails on text after the document. Accounts read before an error are dropped
    // with the reader, so a broken body never gives a partial answer.
    if (!json::sax_parse(body, &reader)) {
        return std::nullopt;
    }
    return std::move(reader.answer);
}

std::optional<GarageAnswer> parse_garage_body(std::string_view body, std::uint32_t account_id) {
    if (!nesting_within(body, max_statistics_nesting)) {
        return std::nullopt;
    }
    // The false turns exceptions off: a broken body comes back as a discarded value instead.
    const json document = json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    GarageAnswer answer;
    if (!document.is_object()) {
        return answer;
    }
    answer.status = text_member(document, "status");
    if (const auto error = document.find("error"); error != document.end() && error->is_object()) {
        answer.error_code = text_member(*error, "code");
        answer.error_message = text_member(*error, "message");
    }
    const auto data = document.find("data");
    answer.has_data = data != document.end() && data->is_object();
    if (!answer.has_data) {
        return answer;
    }
    const auto value = data->find(std::to_string(account_id));
    if (value == data->end()) {
        return answer;
    }
    if (value->is_null()) {
        answer.kind = GarageAnswer::Kind::null_value;
    } else if (value->is_array()) {
        answer.kind = GarageAnswer::Kind::list;
        answer.tanks = garage_of(*value);
    } else {
        answer.kind = GarageAnswer::Kind::other;
    }
    return answer;
}

// Gives an answer with at most one account. Its kind is list with counts for a played tank, list
// without counts for one not in the garage, null_value for a null account, and other for figures
// that cannot be used.
StatisticsAnswer tank_answer_of(const GarageAnswer& garage, std::uint32_t account_id, std::uint16_t tank_id) {
    using Kind = StatisticsAnswer::Account::Kind;
    StatisticsAnswer answer;
    // Takes over status and error alone, so that a refusal rule can judge the result like a career
    // answer.
    static_cast<AnswerHeader&>(answer) = garage;
    answer.has_data = garage.has_data;
    if (garage.kind == GarageAnswer::Kind::absent) {
        return answer;
    }
    StatisticsAnswer::Account& account = answer.accounts[account_id];
    switch (garage.kind) {
    case GarageAnswer::Kind::null_value:
        account.kind = Kind::null_value;
        return answer;
    case GarageAnswer::Kind::list:
        break;
    case GarageAnswer::Kind::absent:
    case GarageAnswer::Kind::other:
        return answer;
    }
    account.kind = Kind::list;
    // The 16-bit id is widened to the 64 bits of the answer's ids, so 65537 cannot pass for tank
    // 1.
    const auto tank = std::ranges::find(garage.tanks, std::uint64_t{tank_id}, &GarageTank::tank_id);
    if (tank == garage.tanks.end()) {
        // The tank was never played: list without counts is what apply_tank_statistics turns into
        // 0 battles.
        return answer;
    }
    account.all = tank->shown;
    if (!tank->has_all || !tank->shown) {
        // the tank is there, its figures are not, or they are figures no tank can have
        account.kind = Kind::other;
    }
    return answer;
}

std::optional<StatisticsAnswer> parse_tank_statistics_body(std::string_view body, std::uint32_t account_id,
                                                           std::uint16_t tank_id) {
    const auto garage = parse_garage_body(body, account_id);
    if (!garage) {
        return std::nullopt;
    }
    return tank_answer_of(*garage, account_id, tank_id);
}

void apply_tank_statistics(const StatisticsAnswer& answer, PlayerRecord& record) {
    using Kind = StatisticsAnswer::Account::Kind;
    const auto it = answer.accounts.find(record.account_id);
    // Cleared before the checks, so an answer without usable figures does not leave those of an
    // earlier one standing.
    record.tank_battles.reset();
    record.tank_win_rate.reset();
    record.tank_avg_damage.reset();
    if (!answer.has_data || it == answer.accounts.end() || it->second.kind != Kind::list) {
        return;
    }
    const Figures figures = figures_of(it->second.all.value_or(StatisticsAnswer::Counts{}));
    record.tank_battles = figures.battles;
    record.tank_win_rate = figures.win_rate;
    record.tank_avg_damage = figures.avg_damage;
}

void apply_statistics_document(const StatisticsAnswer& answer, std::vector<PlayerRecord>& records,
                               const StatisticsService& service) {
    if (!answer.has_data) {
        return;
    }
    // A record whose account is not in the answer keeps its values, so the answers of several
    // batches can be applied one after another.
    for (auto& record : records) {
        const auto it = answer.accounts.find(record.account_id);
        if (it == answer.accounts.end()) {
            continue;
        }
        const StatisticsAnswer::Account& account = it->second;
        if (account.kind == StatisticsAnswer::Account::Kind::null_value) {
            // A null account has no figures to show, so those of an earlier answer must go; the
            // placeholder is set only where no nickname is known.
            record.battles.reset();
            record.win_rate.reset();
            record.avg_damage.reset();
            record.career.reset();
            if (service.fills_nicknames && !record.nickname) {
                record.nickname = std::string(press_account_error);
            }
            continue;
        }
        if (account.kind != StatisticsAnswer::Account::Kind::object) {
            continue;
        }
        // Without an all object the earlier figures stay. career takes the counts as parsed, while
        // record.battles holds them modulo 2^32.
        if (account.all) {
            apply_account(*account.all, record);
            record.career = PlayerRecord::CareerCounts{account.all->battles, account.all->wins,
                                                       account.all->losses, account.all->damage_dealt};
        }
        if (service.fills_nicknames && !record.nickname && account.nickname) {
            record.nickname = *account.nickname;
        }
    }
}

} // namespace kestrova::core
